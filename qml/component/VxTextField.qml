import QtQuick 2.15
import QtQuick.Controls 2.15

// A text field in the window's colours and font. Its edge lights up while
// it has the keyboard, and turns to the warning colour while `flagged` is
// set, so that a field can show that what was typed will not be taken.
TextField {
    id: input
    property bool flagged: false

    selectByMouse: true
    // Hidden with the cursor in it (its panel closed, its row renamed), the
    // field would go on taking the keys unseen.
    onVisibleChanged: if (!visible && activeFocus) VxKeys.takeBack(input)
    color: VxStyle.text
    placeholderTextColor: VxStyle.dimText
    selectionColor: VxStyle.accent
    selectedTextColor: VxStyle.accentText
    font.pixelSize: VxStyle.fontPixels
    background: Rectangle {
        color: VxStyle.field
        radius: VxStyle.size("radius")
        border.color: input.flagged ? VxStyle.warning
                                    : input.activeFocus ? VxStyle.accent : VxStyle.panelEdge
    }
}
