import QtQuick 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// The LCD mask picture of the current printer and profile, drawn from the
// printer's mask settings and saved beside its configuration.
VxDialog {
    objectName: "maskSettingDialog"
    title: qsTr("LCD mask picture")
    width: VxStyle.size("maskSettingDialogWidth")
    visible: DialogManage.maskSettingDialogVisible
    onClosed: DialogManage.maskSettingDialogVisible = false

    VxLabel {
        Layout.fillWidth: true
        text: qsTr("Printer: %1").arg(CurrentMachinePara.machineType)
        color: VxStyle.dimText
    }
    VxButton {
        objectName: "maskSettingGenerate"
        Layout.fillWidth: true
        vertical: false
        accent: true
        text: qsTr("Generate the mask picture")
        onClicked: DialogManage.applyGenMaskImage()
    }
}
