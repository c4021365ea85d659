import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// Slicing one job with several print profiles of the printer: by height
// band, by model or by layer area. Each row names a profile and where it
// ends; a new row starts with the current profile. "Save" stores the rules
// with the printer.
VxDialog {
    id: dialog
    objectName: "multiProfileDialog"
    title: qsTr("Multi-profile slicing")
    width: VxStyle.size("multiProfileWidth")
    visible: DialogManage.dialogMultiProfileSliceVisible
    onClosed: DialogManage.dialogMultiProfileSliceVisible = false

    VxCheckBox {
        objectName: "multiProfileEnable"
        text: qsTr("Slice with several profiles")
        checked: MultiProfileModel.bMultiProfileEnable
        onToggled: MultiProfileModel.bMultiProfileEnable = checked
    }
    RowLayout {
        VxLabel { text: qsTr("Switch profiles:") }
        VxComboBox {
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
        Layout.preferredHeight: Math.min(6, Math.max(1, count)) * VxStyle.size("profileRowHeight")
        clip: true
        model: MultiProfileModel
        delegate: RowLayout {
            id: row
            readonly property int rowIndex: index
            readonly property var names: modelName
            function chooseModel(name, chosen) {
                const kept = []
                for (let i = 0; i < names.length; ++i) {
                    if (names[i] !== name)
                        kept.push(names[i])
                }
                if (chosen)
                    kept.push(name)
                MultiProfileModel.setModelName(rowIndex, kept)
            }
            width: rows.width
            height: VxStyle.size("profileRowHeight")
            // The stored name shows even when the printer no longer has
            // that profile.
            VxComboBox {
                objectName: "multiProfileProfile_" + row.rowIndex
                Layout.preferredWidth: VxStyle.size("profileNameWidth")
                model: CurrentMachinePara.profileModel
                currentIndex: CurrentMachinePara.profileModel.indexOf(profileName)
                displayText: profileName
                onActivated: MultiProfileModel.setProfileName(row.rowIndex, CurrentMachinePara.profileModel[index])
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
            // By model: what of the chosen models the profile slices, and
            // which models. A model claimed twice for the same part is red.
            VxComboBox {
                objectName: "multiProfileType_" + row.rowIndex
                visible: MultiProfileModel.multiProfileMode === 1
                Layout.preferredWidth: VxStyle.size("profileMachineWidth")
                model: [qsTr("Model+Support"), qsTr("Model"), qsTr("Support")]
                currentIndex: typeIndex
                onActivated: MultiProfileModel.setTypeIndex(row.rowIndex, index)
            }
            VxButton {
                id: modelsButton
                objectName: "multiProfileModels_" + row.rowIndex
                visible: MultiProfileModel.multiProfileMode === 1
                Layout.fillWidth: true
                vertical: false
                text: row.names.length > 0 ? row.names.join(", ") : qsTr("Choose models…")
                onClicked: modelChoice.open()
                Rectangle {
                    anchors.fill: parent
                    visible: modelNameValid
                    color: "transparent"
                    border.color: VxStyle.error
                    radius: VxStyle.size("filletStyleSize")
                }
                VxPopup {
                    id: modelChoice
                    objectName: "multiProfileModelChoice_" + row.rowIndex
                    y: modelsButton.height
                    width: modelsButton.width
                    contentItem: Column {
                        Repeater {
                            model: LoadedFileListModel
                            delegate: VxCheckBox {
                                objectName: "multiProfileModel_" + row.rowIndex + "_" + index
                                text: fileName
                                checked: row.names.indexOf(fileName) >= 0
                                onToggled: row.chooseModel(fileName, checked)
                            }
                        }
                    }
                }
            }
            VxButton {
                vertical: false
                iconSource: "qrc:/images/icons/delete.svg"
                iconSize: VxStyle.size("closeIconSize")
                onClicked: MultiProfileModel.deleteProfileItem(row.rowIndex)
            }
        }
    }
    RowLayout {
        VxButton { objectName: "multiProfileAdd"; vertical: false; text: qsTr("Add a profile"); onClicked: MultiProfileModel.addProfileItem(true) }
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
