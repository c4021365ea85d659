import QtQuick 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// The version, this installation's device id, the system and its graphics
// adapters and memory.
VxDialog {
    id: about
    objectName: "aboutDialog"
    title: qsTr("About")
    width: VxStyle.size("aboutDialogWidth")
    visible: DialogManage.dialogAboutVexilProVisible
    onClosed: DialogManage.dialogAboutVexilProVisible = false
    // The text is first read when the dialog is first shown: making it asks
    // the graphics driver, which the window's start need not wait for.
    property bool shownOnce: false
    onVisibleChanged: if (visible) shownOnce = true

    VxLabel {
        objectName: "aboutText"
        Layout.fillWidth: true
        text: about.shownOnce ? DialogManage.aboutVexilProInfo : ""
        wrapMode: Text.WordWrap
        elide: Text.ElideNone
    }
}
