import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQml.Models 2.15
import Vexil 1.0
import "../component"

// What the repair check found on the current model, by kind; a click on a
// finding shows it on the model, and the holes found can be closed here.
VxDialog {
    id: dialog
    objectName: "repairDialog"
    title: qsTr("Model check")
    width: VxStyle.size("repairWidth")
    visible: DialogManage.dialogRepairProVisible
    onClosed: {
        DialogManage.dialogRepairProVisible = false
        ToolsProxy.doOperation("modelRepair", "loseFocus", "", false)
    }

    Repeater {
        model: DelegateModel {
            id: branches
            model: RepairInfoModel
            delegate: ColumnLayout {
                id: branch
                readonly property var branchIndex: branches.modelIndex(index)
                property bool open: false
                Layout.fillWidth: true
                spacing: VxStyle.size("gapTiny")
                VxButton {
                    objectName: "repairBranch" + index
                    Layout.fillWidth: true
                    vertical: false
                    alignment: Qt.AlignLeft
                    text: (branch.open ? "▾ " : "▸ ") + name
                    onClicked: {
                        branch.open = !branch.open
                        RepairInfoModel.clickIndex(branch.branchIndex)
                    }
                }
                Flow {
                    Layout.fillWidth: true
                    Layout.leftMargin: VxStyle.size("repairOptionIndent")
                    visible: branch.open
                    spacing: VxStyle.size("gapTiny")
                    Repeater {
                        model: DelegateModel {
                            id: findings
                            model: RepairInfoModel
                            rootIndex: branch.branchIndex
                            delegate: VxButton {
                                objectName: "repairFinding" + branch.branchIndex.row + "_" + index
                                vertical: false
                                text: "#" + name
                                onClicked: RepairInfoModel.clickIndex(findings.modelIndex(index))
                            }
                        }
                    }
                }
            }
        }
    }
    VxButton {
        objectName: "repairCloseHoles"
        Layout.fillWidth: true
        vertical: false
        accent: true
        visible: RepairInfoModel.holeCount > 0
        text: qsTr("Close all holes")
        onClicked: {
            IconContainerManage.doOperation("Repair", "CloseAllHoles")
            // The check runs again after the repair, so the list shows what is left.
            IconContainerManage.doOperation("Repair", "detectTriangle")
        }
    }
}
