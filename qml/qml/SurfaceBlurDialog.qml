import QtQuick 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// Roughening the surface of the selected models (the current one when
// none is selected): the mesh is refined to the step length, then its
// vertices are pushed out and in by turns. The run shows its progress and
// is taken back with Undo.
VxDialog {
    id: dialog
    objectName: "surfaceBlurDialog"
    title: qsTr("Surface Blur")
    width: VxStyle.size("surfaceBlurDialogWidth")
    visible: DialogManage.dialogSurfaceBlurVisible
    onClosed: DialogManage.dialogSurfaceBlurVisible = false

    property real stepLength: 0.5
    property real outwardOffset: 0.05
    property real inwardOffset: 0.05
    readonly property real labelWidth: VxStyle.size("surfaceBlurDialogLabelWidth")

    function request() {
        return [dialog.stepLength, dialog.outwardOffset, dialog.inwardOffset].join(",")
    }

    VxField {
        objectName: "surfaceBlurStep"
        Layout.fillWidth: true
        label: qsTr("Step length:")
        labelWidth: dialog.labelWidth
        unit: "mm"
        decimals: 3
        // The refinement never ends at a step of 0.
        from: 0.01
        to: 100
        value: dialog.stepLength
        onCommitted: dialog.stepLength = value
    }
    VxField {
        objectName: "surfaceBlurOutward"
        Layout.fillWidth: true
        label: qsTr("Outward:")
        labelWidth: dialog.labelWidth
        unit: "mm"
        decimals: 3
        from: 0
        to: 10
        value: dialog.outwardOffset
        onCommitted: dialog.outwardOffset = value
    }
    VxField {
        objectName: "surfaceBlurInward"
        Layout.fillWidth: true
        label: qsTr("Inward:")
        labelWidth: dialog.labelWidth
        unit: "mm"
        decimals: 3
        from: 0
        to: 10
        value: dialog.inwardOffset
        onCommitted: dialog.inwardOffset = value
    }
    VxButton {
        objectName: "surfaceBlurApply"
        Layout.alignment: Qt.AlignRight
        vertical: false
        accent: true
        text: qsTr("Blur")
        enabled: WindowOpPara.progressVal <= 0
        onClicked: ToolsProxy.doOperation("surfaceBlur", "", dialog.request())
    }
}
