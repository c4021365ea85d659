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
        label: "Y"; unit: "mm"; value: CurrentModelPara.y
        onCommitted: ToolsProxy.doOperation("transform", "y", String(value))
    }
    VxField {
        Layout.fillWidth: true
        label: "Z"; unit: "mm"; value: CurrentModelPara.z; from: 0
        onCommitted: ToolsProxy.doOperation("transform", "z", String(value))
    }
    VxButton {
        vertical: false
        text: qsTr("Centre on the plate")
        onClicked: ToolsProxy.doOperation("transform", "center", "")
    }
}
