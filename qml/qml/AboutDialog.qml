import QtQuick 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// The version, this installation's device id, the system and its graphics
// adapters and memory.
VxDialog {
    objectName: "aboutDialog"
    title: qsTr("About")
    width: 460 * T_r
    visible: DialogManage.dialogAboutVexilProVisible
    onClosed: DialogManage.dialogAboutVexilProVisible = false

    VxLabel {
        objectName: "aboutText"
        Layout.fillWidth: true
        text: DialogManage.aboutVexilProInfo
        wrapMode: Text.WordWrap
        elide: Text.ElideNone
    }
}
