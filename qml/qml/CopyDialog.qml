import QtQuick 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// Copies of the current model, laid out on the plate beside it.
VxDialog {
    id: dialog
    objectName: "copyDialog"
    title: qsTr("Copy")
    width: VxStyle.size("copyDialogWidth")
    visible: DialogManage.dialogCopyVisible
    onClosed: DialogManage.dialogCopyVisible = false
    property int count: 1

    VxField {
        objectName: "copyCount"
        Layout.fillWidth: true
        label: qsTr("Copies:")
        labelWidth: VxStyle.size("copyDialogLabelWidth")
        decimals: 0
        from: 1
        to: 100
        value: dialog.count
        onCommitted: dialog.count = value
    }
    VxButton {
        objectName: "copyApply"
        Layout.alignment: Qt.AlignRight
        vertical: false
        accent: true
        text: qsTr("Copy")
        onClicked: {
            CurrentModelPara.duplicateCurrentModel(dialog.count)
            DialogManage.dialogCopyVisible = false
        }
    }
}
