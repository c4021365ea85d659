import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// Slicing one job with several print profiles of the printer: by height
// band, by model or by layer area. Each row names a profile and where it
// ends; "Save" stores the rules with the printer.
VxDialog {
    id: dialog
    objectName: "multiProfileDialog"
    title: qsTr("Multi-profile slicing")
    width: 520 * T_r
    visible: DialogManage.dialogMultiProfileSliceVisible
    onClosed: DialogManage.dialogMultiProfileSliceVisible = false

    CheckBox {
        objectName: "multiProfileEnable"
        text: qsTr("Slice with several profiles")
        checked: MultiProfileModel.bMultiProfileEnable
        onToggled: MultiProfileModel.bMultiProfileEnable = checked
    }
    RowLayout {
        VxLabel { text: qsTr("Switch profiles:") }
        ComboBox {
            objectName: "multiProfileMode"
            Layout.fillWidth: true
            model: [qsTr("By height"), qsTr("By model"), qsTr("By layer area")]
            currentIndex: Math.max(0, Math.min(2, MultiProfileModel.multiProfileMode))
            onActivated: MultiProfileModel.multiProfileMode = index
        }
    }
    ListView {
        id: rows
        objectName: "multiProfileRows"
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(6, Math.max(1, count)) * 34 * T_r
        clip: true
        model: MultiProfileModel
        delegate: RowLayout {
            id: row
            readonly property int rowIndex: index
            width: rows.width
            height: 34 * T_r
            ComboBox {
                Layout.preferredWidth: 170 * T_r
                model: CurrentMachinePara.profileModel
                currentIndex: CurrentMachinePara.profileModel.indexOf(profileName)
                onActivated: MultiProfileModel.setProfileName(row.rowIndex, CurrentMachinePara.profileModel[currentIndex])
            }
            VxLabel {
                visible: MultiProfileModel.multiProfileMode === 0
                text: Number(startHeight).toFixed(2) + " –"
                color: VxStyle.dimText
            }
            VxField {
                visible: MultiProfileModel.multiProfileMode === 0
                Layout.fillWidth: true
                unit: "mm"
                from: 0
                to: 10000
                value: endHeight
                onCommitted: MultiProfileModel.setEndHeight(row.rowIndex, value)
            }
            VxField {
                visible: MultiProfileModel.multiProfileMode === 2
                Layout.fillWidth: true
                unit: "%"
                from: 0
                to: 100
                value: endPercent
                onCommitted: MultiProfileModel.setEndPercent(row.rowIndex, value)
            }
            Item { Layout.fillWidth: MultiProfileModel.multiProfileMode === 1 }
            VxButton {
                vertical: false
                iconSource: "qrc:/images/icons/delete.svg"
                iconSize: 14 * T_r
                onClicked: MultiProfileModel.deleteProfileItem(row.rowIndex)
            }
        }
    }
    RowLayout {
        VxButton { objectName: "multiProfileAdd"; vertical: false; text: qsTr("Add a profile"); onClicked: MultiProfileModel.addProfileItem(false) }
        Item { Layout.fillWidth: true }
        VxButton {
            objectName: "multiProfileSave"
            vertical: false
            accent: true
            text: qsTr("Save")
            onClicked: { MultiProfileModel.saveParameter(); DialogManage.dialogMultiProfileSliceVisible = false }
        }
    }
}
