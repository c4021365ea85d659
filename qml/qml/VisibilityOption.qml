import QtQuick 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// How the plate and the supports are drawn: the plate's grid and the angle
// below which support tips are hidden.
VxDialog {
    objectName: "visibilityOptionDialog"
    title: qsTr("Visibility options")
    visible: DialogManage.dialogVisibilityOptionVisible
    onClosed: DialogManage.dialogVisibilityOptionVisible = false

    VxField {
        Layout.fillWidth: true
        label: qsTr("Grid spacing:")
        labelWidth: VxStyle.size("visibilityOptionLabelWidth")
        unit: "mm"
        from: 1
        to: 1000
        value: GlobalPara.platformGridSpacing
        onCommitted: { GlobalPara.platformGridSpacing = value; WindowOpPara.updateRequestSig() }
    }
    VxField {
        Layout.fillWidth: true
        label: qsTr("Grid line width:")
        labelWidth: VxStyle.size("visibilityOptionLabelWidth")
        from: 0.1
        to: 20
        value: GlobalPara.platformGridWidth
        onCommitted: { GlobalPara.platformGridWidth = value; WindowOpPara.updateRequestSig() }
    }
    VxField {
        Layout.fillWidth: true
        label: qsTr("Hide supports below:")
        labelWidth: VxStyle.size("visibilityOptionLabelWidth")
        unit: "°"
        from: 0
        to: 90
        value: GlobalPara.supportHiddenAngle
        onCommitted: { GlobalPara.supportHiddenAngle = value; WindowOpPara.updateRequestSig() }
    }
}
