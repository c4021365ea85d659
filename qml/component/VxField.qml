import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0

// A labelled number field. It shows `value` while not being edited and
// hands a typed number to `committed` on Enter or when focus leaves; a field
// left showing its value commits nothing. A number is taken as the user's
// locale writes it (VxNumberText); text that is none, or lies outside
// from..to, is flagged and never committed; Escape drops it. Undo and redo keys with nothing of
// the field's own typing to take back reach the program's history, as they
// do outside a field.
RowLayout {
    id: field
    property string label: ""
    property string unit: ""
    property real value: 0
    property int decimals: 2
    property real from: -100000
    property real to: 100000
    property bool readOnly: false
    // Panels with longer labels widen this so that they are not cut.
    property real labelWidth: VxStyle.size("fieldLabelWidth")
    signal committed(real value)

    spacing: VxStyle.size("gap")

    Text {
        id: labelText
        text: field.label
        color: VxStyle.dimText
        font.pixelSize: VxStyle.fontPixels
        // Never narrower than the text, or the label is cut.
        Layout.preferredWidth: Math.max(field.labelWidth, labelText.implicitWidth)
        Layout.minimumWidth: labelText.implicitWidth
        visible: field.label !== ""
    }
    VxTextField {
        id: input
        objectName: "input"
        Layout.fillWidth: true
        Layout.preferredWidth: VxStyle.size("fieldWidth")
        readOnly: field.readOnly
        horizontalAlignment: TextInput.AlignRight
        validator: RegularExpressionValidator { regularExpression: VxNumberText.typingPattern(field.decimals) }
        // Until the user types, the field follows the value, also while it
        // has the keys: an undo or another change of the model then shows,
        // and leaving the field does not put the old number back.
        property bool typed: false
        onTextEdited: typed = true
        onActiveFocusChanged: typed = false
        text: activeFocus && typed ? text : Number(field.value).toFixed(field.decimals)
        readonly property real typedNumber: VxNumberText.read(text, Qt.locale())
        readonly property bool takesTyped: !isNaN(typedNumber) && typedNumber >= field.from && typedNumber <= field.to
        flagged: typed && !takesTyped
        Keys.onPressed: {
            // The field's own redo of its typing took it.
            if (event.accepted)
                return
            // Enter on a figure that cannot be taken keeps the keys here,
            // with the field flagged, for the user to mend it.
            if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && typed && !takesTyped) {
                event.accepted = true
            } else if (event.key === Qt.Key_Escape) {
                // Escape drops what was typed; it goes on to close the
                // dialog the field is in, which must not take the number.
                typed = false
            } else if (event.matches(StandardKey.Undo) && !input.canUndo) {
                // Typing taken back to the last letter leaves nothing typed:
                // the field shows the model again as the history moves it,
                // and leaving it does not put the old number back.
                typed = false
                ToolsProxy.undoOperation()
                event.accepted = true
            } else if ((event.matches(StandardKey.Redo) || (event.key === Qt.Key_Y && event.modifiers === Qt.ControlModifier))
                       && !input.canRedo) {
                typed = false
                ToolsProxy.redoOperation()
                event.accepted = true
            }
        }
        onEditingFinished: {
            // Only a figure other than the one shown is handed on.
            if (takesTyped && VxNumberText.normalized(text, Qt.locale()) !== Number(field.value).toFixed(field.decimals))
                field.committed(typedNumber)
            typed = false
            focus = false
        }
    }
    Text {
        id: unitText
        text: field.unit
        color: VxStyle.dimText
        font.pixelSize: VxStyle.fontPixels
        Layout.preferredWidth: Math.max(VxStyle.size("unitWidth"), unitText.implicitWidth)
        Layout.minimumWidth: unitText.implicitWidth
        visible: field.unit !== ""
    }
}
