import QtQuick 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// Cuts the current model (or every selected one) in two by a plane square
// to one axis, at a height or offset typed in millimetres.
ToolPanel {
    id: panel
    title: qsTr("Plane cut")
    property int axis: 2

    // The axis the cutting plane stands square to.
    RowLayout {
        VxButton {
            objectName: "cutAxisX"; vertical: false; text: "X"
            checked: panel.axis === 0; onClicked: panel.axis = 0
        }
        VxButton {
            objectName: "cutAxisY"; vertical: false; text: "Y"
            checked: panel.axis === 1; onClicked: panel.axis = 1
        }
        VxButton {
            objectName: "cutAxisZ"; vertical: false; text: "Z"
            checked: panel.axis === 2; onClicked: panel.axis = 2
        }
    }
    VxField {
        id: position
        objectName: "cutPosition"
        Layout.fillWidth: true
        label: qsTr("At")
        unit: "mm"
        value: 0
        onCommitted: position.value = value
    }
    RowLayout {
        VxButton {
            objectName: "cutApply"
            vertical: false
            accent: true
            text: qsTr("Cut")
            onClicked: {
                DialogManage.setCutFace(panel.axis, position.value)
                DialogManage.applyCutLine()
            }
        }
        VxButton { vertical: false; text: qsTr("Close"); onClicked: DialogManage.dialogCutVisible = false }
    }
}
