import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// What slicing does beside the layers: working out the resin volume takes
// a pass of its own, and the preview picture is taken from a chosen view.
VxDialog {
    objectName: "slicerOptionDialog"
    title: qsTr("Slicer options")
    visible: DialogManage.dialogSlicerOptionVisible
    onClosed: DialogManage.dialogSlicerOptionVisible = false

    VxCheckBox {
        objectName: "slicerOptionVolume"
        text: qsTr("Calculate the volume while slicing (slower)")
        checked: GlobalPara.caculateVolumeWhenSlicing
        onToggled: GlobalPara.caculateVolumeWhenSlicing = checked
    }
    RowLayout {
        VxLabel { text: qsTr("Preview picture from:") }
        VxComboBox {
            objectName: "slicerOptionView"
            Layout.fillWidth: true
            model: [qsTr("The current view"), qsTr("Home"), qsTr("Front"), qsTr("Left")]
            currentIndex: Math.max(0, Math.min(3, GlobalPara.slicerScreenshotView))
            onActivated: GlobalPara.slicerScreenshotView = index
        }
    }
}
