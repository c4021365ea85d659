import QtQuick 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// Where help is found: the manual shipped with the program, the log to send
// with a question, and the support address when one is configured. Nothing
// is opened before the user clicks.
VxDialog {
    id: dialog
    objectName: "technicalSupportDialog"
    title: qsTr("Technical Support")
    width: VxStyle.size("technicalSupportDialogWidth")
    visible: DialogManage.dialogTechnicalSupportVisible
    onClosed: DialogManage.dialogTechnicalSupportVisible = false

    property string address: ""
    onVisibleChanged: {
        if (!visible)
            return
        // Only a web address: the setting must not start programs or open files.
        const configured = ConfigSet.getGlobalConfParaS("technicalSupportUrl", "")
        address = /^https?:\/\/[^\s]+$/i.test(configured) ? configured : ""
    }

    VxButton {
        objectName: "technicalSupportManual"
        Layout.fillWidth: true
        vertical: false
        text: qsTr("Open the manual")
        onClicked: IconContainerManage.doOperation("Setting/Help", "manual")
    }
    VxButton {
        objectName: "technicalSupportLog"
        Layout.fillWidth: true
        vertical: false
        text: qsTr("Show the log file")
        onClicked: IconContainerManage.doOperation("Setting/Help", "openLog")
    }
    VxButton {
        objectName: "technicalSupportAddress"
        Layout.fillWidth: true
        vertical: false
        visible: dialog.address !== ""
        text: dialog.address
        onClicked: Qt.openUrlExternally(dialog.address)
    }
}
