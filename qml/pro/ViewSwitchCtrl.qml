import QtQuick 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// The view presets beside the orientation cube.
ColumnLayout {
    spacing: VxStyle.size("gap")
    ViewSixRect { Layout.alignment: Qt.AlignRight }
    RowLayout {
        Layout.alignment: Qt.AlignRight
        spacing: VxStyle.size("gapTiny")
        VxButton { vertical: false; iconSource: "qrc:/images/icons/home.svg"; tip: qsTr("Home view"); onClicked: WindowOpPara.setViewAxis("home") }
        VxButton { vertical: false; iconSource: "qrc:/images/icons/front.svg"; tip: qsTr("Front view"); onClicked: WindowOpPara.setViewAxis("front") }
        VxButton { vertical: false; iconSource: "qrc:/images/icons/top.svg"; tip: qsTr("Top view"); onClicked: WindowOpPara.setViewAxis("top") }
        VxButton { vertical: false; iconSource: "qrc:/images/icons/left.svg"; tip: qsTr("Left view"); onClicked: WindowOpPara.setViewAxis("left") }
        VxButton {
            vertical: false
            iconSource: "qrc:/images/icons/perspective.svg"
            tip: qsTr("Perspective or parallel projection")
            onClicked: WindowOpPara.switchPerspective()
        }
        Item { implicitWidth: VxStyle.size("gap") }
        // Quarter turns of the view, animated the short way round.
        VxButton { objectName: "viewTurnLeft"; vertical: false; text: "↶"; tip: qsTr("Turn the view left"); onClicked: WindowOpPara.qmlViewCtrlLeftClick() }
        VxButton { objectName: "viewTurnRight"; vertical: false; text: "↷"; tip: qsTr("Turn the view right"); onClicked: WindowOpPara.qmlViewCtrlRightClick() }
        VxButton { objectName: "viewTiltDown"; vertical: false; text: "↓"; tip: qsTr("Tilt the view down"); onClicked: WindowOpPara.qmlViewCtrlAngle(-90, 1) }
        VxButton { objectName: "viewTiltUp"; vertical: false; text: "↑"; tip: qsTr("Tilt the view up"); onClicked: WindowOpPara.qmlViewCtrlAngle(90, 1) }
        VxButton { objectName: "viewRoll"; vertical: false; text: "↻"; tip: qsTr("Roll the view"); onClicked: WindowOpPara.qmlViewCtrlAngle(90, 2) }
    }
}
