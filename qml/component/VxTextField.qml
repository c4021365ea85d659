import QtQuick 2.15
import QtQuick.Controls 2.15

// A text field in the window's colours and font. Its edge lights up while
// it has the keyboard, and turns to the warning colour while `flagged` is
// set, so that a field can show that what was typed will not be taken.
// A field that shows a setting (or a name) is given it as `shown`: Escape
// then drops the typing and shows it again, so that nothing typed is taken
// when the typing ends later; Enter ends its typing as a click elsewhere
// does, the keys going back to the dialog or the view. A field of free
// text (a command, a search) keeps the keys on Enter.
TextField {
    id: input
    property bool flagged: false
    property var shown: undefined
    text: shown === undefined ? "" : shown

    selectByMouse: true
    // Hidden with the cursor in it (its panel closed, its row renamed), the
    // field would go on taking the keys unseen.
    onVisibleChanged: if (!visible && activeFocus) VxKeys.takeBack(input)
    function showSetting() {
        text = Qt.binding(function() { return input.shown === undefined ? "" : input.shown })
    }
    // Ctrl+Y is the program's redo key, but not the platform's redo of
    // typing everywhere: while the field has typing of its own to do again,
    // it redoes that, as Ctrl+Z undoes typing first, instead of redoing the
    // program's last step behind the typing.
    function isOwnRedo(event) {
        return !readOnly && canRedo && event.key === Qt.Key_Y && event.modifiers === Qt.ControlModifier
    }
    Keys.onShortcutOverride: if (isOwnRedo(event)) event.accepted = true
    Keys.onPressed: {
        if (isOwnRedo(event)) {
            redo()
            event.accepted = true
        }
    }
    // It goes on to the dialog, which may close on it.
    Keys.onEscapePressed: {
        if (shown !== undefined)
            showSetting()
        event.accepted = false
    }
    // After the field has handed on what was typed; the focus it gives up
    // ends the typing once more, which finds nothing new to take.
    onAccepted: {
        if (shown !== undefined)
            Qt.callLater(function() { if (input.activeFocus) VxKeys.takeBack(input) })
    }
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
