import QtQuick 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

ToolPanel {
    title: qsTr("Move")
    VxField {
        Layout.fillWidth: true
        objectName: "moveX"
        label: "X"; unit: "mm"; value: CurrentModelPara.x
        onCommitted: ToolsProxy.doOperation("transform", "x", String(value))
    }
    VxField {
        Layout.fillWidth: true
        objectName: "moveY"
        label: "Y"; unit: "mm"; value: CurrentModelPara.y
        onCommitted: ToolsProxy.doOperation("transform", "y", String(value))
    }
    VxField {
        Layout.fillWidth: true
        objectName: "moveZ"
        label: "Z"; unit: "mm"; value: CurrentModelPara.z; from: 0
        onCommitted: ToolsProxy.doOperation("transform", "z", String(value))
    }
    Flow {
        Layout.fillWidth: true
        spacing: VxStyle.size("gapSmall")
        VxButton {
            objectName: "moveCenter"
            vertical: false
            text: qsTr("Centered")
            onClicked: ToolsProxy.doOperation("transform", "center", "0")
        }
        VxButton {
            objectName: "moveToPlate"
            vertical: false
            text: qsTr("Put on the plate")
            onClicked: ToolsProxy.doOperation("transform", "z", "0")
        }
        VxButton {
            objectName: "moveReset"
            vertical: false
            text: qsTr("Reset")
            onClicked: ToolsProxy.doOperation("transform", "xyz", "0,0,0")
        }
    }
}
