import QtQuick 2.15
import QtQuick.Controls 2.15

// A small choice that opens beside the control it belongs to (colours,
// models): framed like the panels, and gone on Escape or a press elsewhere.
Popup {
    padding: VxStyle.size("gap")
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: VxPanel {}
}
