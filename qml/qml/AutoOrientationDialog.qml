import QtQuick 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// Turning the selected model upright: automatically, or by clicking the face
// it should lie on. Picking a face while "free of supports" is on turns that
// face up instead, so that no support touches it.
VxDialog {
    objectName: "autoOrientationDialog"
    title: qsTr("Auto Orientation")
    width: VxStyle.size("autoOrientationDialogWidth")
    visible: DialogManage.dialogAutoOrientationVisible
    onClosed: {
        CurrentModelPara.bSetAsBottom = false
        DialogManage.dialogAutoOrientationVisible = false
    }

    VxButton {
        objectName: "autoOrientationRun"
        Layout.fillWidth: true
        vertical: false
        accent: true
        text: qsTr("Orient automatically")
        onClicked: DialogManage.applyAutoOrientation(0)
    }
    VxCheckBox {
        objectName: "autoOrientationPickFace"
        text: qsTr("Click the face to lay on the plate")
        checked: CurrentModelPara.bSetAsBottom
        onToggled: CurrentModelPara.bSetAsBottom = checked
    }
    VxCheckBox {
        objectName: "autoOrientationFreeFace"
        text: qsTr("Keep the clicked face free of supports")
        checked: CurrentModelPara.specifyNoSupportFaceFlag
        onToggled: CurrentModelPara.specifyNoSupportFaceFlag = checked
    }
}
