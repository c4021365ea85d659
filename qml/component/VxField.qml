import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0

// A labelled number field. It shows `value` while not being edited and
// hands a typed number to `committed` on Enter or when focus leaves; a field
// left showing its value commits nothing. Undo and redo keys with nothing of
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
        validator: DoubleValidator {
            bottom: field.from
            top: field.to
            decimals: field.decimals
            notation: DoubleValidator.StandardNotation
            locale: "C"
        }
        // Until the user types, the field follows the value, also while it
        // has the keys: an undo or another change of the model then shows,
        // and leaving the field does not put the old number back.
        property bool typed: false
        onTextEdited: typed = true
        onActiveFocusChanged: typed = false
        text: activeFocus && typed ? text : Number(field.value).toFixed(field.decimals)
        Keys.onPressed: {
            if (event.matches(StandardKey.Undo) && !input.canUndo) {
                ToolsProxy.undoOperation()
                event.accepted = true
            } else if ((event.matches(StandardKey.Redo) || (event.key === Qt.Key_Y && event.modifiers === Qt.ControlModifier))
                       && !input.canRedo) {
                ToolsProxy.redoOperation()
                event.accepted = true
            }
        }
        onEditingFinished: {
            // Only a figure other than the one shown is handed on.
            const number = Number(text)
            if (text !== Number(field.value).toFixed(field.decimals) && !isNaN(number) && acceptableInput)
                field.committed(number)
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
