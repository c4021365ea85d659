import QtQuick 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// Regions that would start in mid-air: find them on the checked models
// (chosen in the support panel) and add supports under them.
VxDialog {
    objectName: "suspendedSupportDialog"
    title: qsTr("Hanging Detection")
    width: VxStyle.size("suspendedSupportDialogWidth")
    visible: DialogManage.suspendedSupportDialogVisible
    onClosed: DialogManage.suspendedSupportDialogVisible = false

    VxLabel {
        Layout.fillWidth: true
        text: qsTr("Whether to add dangling support to the dangling area?")
        wrapMode: Text.WordWrap
        elide: Text.ElideNone
    }
    RowLayout {
        VxButton {
            objectName: "suspendedSupportDetect"
            Layout.fillWidth: true
            vertical: false
            text: qsTr("Detect")
            onClicked: DialogManage.applyDetectSuspend()
        }
        VxButton {
            objectName: "suspendedSupportComplete"
            Layout.fillWidth: true
            vertical: false
            accent: true
            text: qsTr("Add supports")
            onClicked: DialogManage.applyCompleteSupports()
        }
    }
}
