import QtQuick 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

ToolPanel {
    title: qsTr("Mirror")
    RowLayout {
        VxButton { vertical: false; text: "X"; onClicked: ToolsProxy.doOperation("mirror", "", "x") }
        VxButton { vertical: false; text: "Y"; onClicked: ToolsProxy.doOperation("mirror", "", "y") }
        VxButton { vertical: false; text: "Z"; onClicked: ToolsProxy.doOperation("mirror", "", "z") }
    }
}
