import QtQuick 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

ToolPanel {
    title: qsTr("Rotate")
    VxField {
        Layout.fillWidth: true
        label: "X"; unit: "°"; value: CurrentModelPara.rotateX
        onCommitted: ToolsProxy.doOperation("rotate", "xrotate", String(value))
    }
    VxField {
        Layout.fillWidth: true
        label: "Y"; unit: "°"; value: CurrentModelPara.rotateY
        onCommitted: ToolsProxy.doOperation("rotate", "yrotate", String(value))
    }
    VxField {
        Layout.fillWidth: true
        objectName: "rotateZ"
        label: "Z"; unit: "°"; value: CurrentModelPara.rotateZ
        onCommitted: ToolsProxy.doOperation("rotate", "zrotate", String(value))
    }
    RowLayout {
        VxButton { vertical: false; text: qsTr("Reset"); onClicked: ToolsProxy.doOperation("rotate", "rotatereset", "") }
        VxButton {
            vertical: false
            text: qsTr("Lay face flat")
            checked: CurrentModelPara.bSetAsBottom
            onClicked: CurrentModelPara.bSetAsBottom = !CurrentModelPara.bSetAsBottom
        }
    }
}
