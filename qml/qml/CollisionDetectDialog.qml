import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// Models that collide were found: choose which ones to mark on the plate.
VxDialog {
    objectName: "collisionDialog"
    title: qsTr("Collision detection")
    width: VxStyle.size("collisionDetectDialogWidth")
    visible: DialogManage.dialogCollisionDetectVisible
    onClosed: DialogManage.dialogCollisionDetectVisible = false

    VxLabel { text: qsTr("Some models collide. Mark the chosen ones:"); wrapMode: Text.WordWrap; Layout.fillWidth: true }
    Repeater {
        model: CollisionDetectModel
        VxCheckBox {
            objectName: "collisionModel" + index
            text: name
            checked: enable_
            onToggled: CollisionDetectModel.setEnable(index)
        }
    }
    RowLayout {
        VxButton { vertical: false; text: qsTr("All"); onClicked: CollisionDetectModel.setEnableAll(true) }
        VxButton { vertical: false; text: qsTr("None"); onClicked: CollisionDetectModel.setEnableAll(false) }
        Item { Layout.fillWidth: true }
        VxButton {
            objectName: "collisionApply"
            vertical: false
            accent: true
            text: qsTr("Mark")
            onClicked: { DialogManage.applyCollisionDetect(); WindowOpPara.updateRequestSig() }
        }
    }
}
