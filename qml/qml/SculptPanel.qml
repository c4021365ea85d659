import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// Sculpting: while the panel is open, a click on a model raises or presses
// in its surface under the pointer with the brush set here.
Popup {
    id: panel
    objectName: "sculptPanel"
    padding: VxStyle.size("gapWide")
    closePolicy: Popup.CloseOnEscape
    readonly property real fieldLabelWidth: VxStyle.size("sculptPanelLabelWidth")

    onOpened: WindowOpPara.setModelEditMode(true)
    onClosed: WindowOpPara.setModelEditMode(false)

    background: VxPanel {}

    ColumnLayout {
        spacing: VxStyle.size("gap")
        RowLayout {
            VxLabel { text: qsTr("Sculpt"); font.bold: true; Layout.fillWidth: true }
            VxButton { objectName: "sculptPanelClose"; vertical: false; text: "✕"; onClicked: panel.close() }
        }
        VxField {
            objectName: "sculptSize"
            Layout.fillWidth: true
            labelWidth: panel.fieldLabelWidth
            label: qsTr("Size")
            unit: "mm"
            from: 0.1
            to: 100
            value: GlobalPara.editBrushSize
            onCommitted: GlobalPara.editBrushSize = value
        }
        VxField {
            objectName: "sculptHeight"
            Layout.fillWidth: true
            labelWidth: panel.fieldLabelWidth
            label: qsTr("Height")
            unit: "mm"
            from: 0.01
            to: 100
            value: GlobalPara.editBrushHeight
            onCommitted: GlobalPara.editBrushHeight = value
        }
        VxCheckBox {
            objectName: "sculptRaise"
            text: qsTr("Raise the surface")
            checked: GlobalPara.editBrushPop
            onToggled: GlobalPara.editBrushPop = checked
        }
    }
}
