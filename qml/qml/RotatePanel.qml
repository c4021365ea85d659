import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

ToolPanel {
    id: panel
    title: qsTr("Rotate")
    Repeater {
        model: ["X", "Y", "Z"]
        delegate: RowLayout {
            Layout.fillWidth: true
            readonly property string axis: modelData.toLowerCase()
            VxField {
                Layout.fillWidth: true
                objectName: "rotate" + modelData
                label: modelData; unit: "°"; value: CurrentModelPara["rotate" + modelData]
                onCommitted: ToolsProxy.doOperation("rotate", axis + "Rotate", String(value))
            }
            VxButton {
                objectName: "rotate" + modelData + "Minus45"
                vertical: false
                text: "-45°"
                onClicked: ToolsProxy.doOperation("rotate", axis + "RotateAdd", "-45")
            }
            VxButton {
                objectName: "rotate" + modelData + "Plus45"
                vertical: false
                text: "+45°"
                onClicked: ToolsProxy.doOperation("rotate", axis + "RotateAdd", "45")
            }
        }
    }
    RowLayout {
        VxButton {
            objectName: "rotateReset"
            vertical: false
            text: qsTr("Reset")
            onClicked: ToolsProxy.doOperation("rotate", "rotateReset", "0")
        }
        VxButton {
            vertical: false
            text: qsTr("Flatten by face")
            checked: CurrentModelPara.bSetAsBottom
            onClicked: CurrentModelPara.bSetAsBottom = !CurrentModelPara.bSetAsBottom
        }
    }
    VxCheckBox {
        id: combined
        objectName: "rotateCombinationCenter"
        text: qsTr("Combination Center")
        checked: CurrentModelPara.bRotateByCombinationCenter
        onToggled: CurrentModelPara.bRotateByCombinationCenter = checked
        contentItem: VxLabel { text: combined.text; leftPadding: combined.indicator.width + VxStyle.size("gap") }
    }
}
