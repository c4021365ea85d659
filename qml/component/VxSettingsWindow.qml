import QtQuick 2.15
import QtQuick.Window 2.15

// A settings window of its own beside the main one. Closing it keeps a value
// typed and not confirmed with Enter, as a click elsewhere that takes the
// focus from its field does; `hidden` follows once that value is in.
Window {
    flags: Qt.Dialog
    color: VxStyle.panel

    signal hidden()

    onVisibleChanged: {
        if (visible)
            return
        if (activeFocusItem)
            activeFocusItem.focus = false
        hidden()
    }
}
