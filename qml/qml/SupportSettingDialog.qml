import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import Vexil 1.0
import "../component"

// The support parameters of the current printer: the support profile (new,
// renamed, deleted, reset), the weight preset and its pages of sizes, the
// automatic-support values and the support parameter files.
VxSettingsWindow {
    id: dialog
    objectName: "supportSettingDialog"
    title: qsTr("Support settings")
    width: VxStyle.size("supportSettingDialogWidth")
    height: VxStyle.size("supportSettingDialogHeight")

    onHidden: SupportPara.showSupportParaWinVisibleCtrl = false

    ColumnLayout {
        anchors { fill: parent; margins: VxStyle.size("gapHuge") }
        spacing: VxStyle.size("gap")

        RowLayout {
            VxLabel { text: qsTr("Profile"); Layout.preferredWidth: VxStyle.size("supportSettingDialogLabelWidth"); color: VxStyle.dimText }
            VxComboBox {
                objectName: "supportProfile"
                Layout.fillWidth: true
                model: SupportPara.supportProfileModel
                currentIndex: model.indexOf(SupportPara.currSupportProfile)
                onActivated: SupportPara.switchCurrentProfile(currentText)
            }
        }
        RowLayout {
            spacing: VxStyle.size("gapSmall")
            VxButton { objectName: "supportProfileNew"; vertical: false; text: qsTr("New"); onClicked: SupportPara.doProfileOperation("addProfile") }
            VxButton {
                objectName: "supportProfileRename"
                vertical: false
                text: qsTr("Rename")
                checked: renameRow.visible
                // Clicked while the renaming is under way it ends it, the
                // name taken, as a click elsewhere does; it keeps no keys,
                // so the field does not end twice.
                focusPolicy: Qt.NoFocus
                onClicked: {
                    if (renameRow.visible) {
                        renameField.finish()
                        return
                    }
                    renameField.text = SupportPara.currSupportProfile
                    renameRow.visible = true
                    renameField.forceActiveFocus()
                    renameField.selectAll()
                }
            }
            VxButton { objectName: "supportProfileDelete"; vertical: false; text: qsTr("Delete"); onClicked: SupportPara.doProfileOperation("deleteProfile") }
            VxButton { objectName: "supportProfileReset"; vertical: false; text: qsTr("Reset"); onClicked: SupportPara.doProfileOperation("resetProfile") }
        }
        // The new name of the current profile, taken however the typing ends
        // (Enter, Tab, "OK", a click elsewhere); Escape drops it. A name
        // another profile has is not taken: the field shows it flagged.
        RowLayout {
            id: renameRow
            visible: false
            Layout.fillWidth: true
            VxTextField {
                id: renameField
                objectName: "supportProfileName"
                Layout.fillWidth: true
                readonly property string typedName: text.trim()
                readonly property bool acceptableName: typedName !== ""
                    && (typedName === SupportPara.currSupportProfile
                        || SupportPara.supportProfileModel.indexOf(typedName) < 0)
                flagged: renameRow.visible && !acceptableName
                function take() {
                    if (acceptableName && typedName !== SupportPara.currSupportProfile)
                        SupportPara.renameCurrentProfile(typedName)
                }
                function finish() {
                    take()
                    renameRow.visible = false
                }
                onActiveFocusChanged: {
                    if (!activeFocus && renameRow.visible)
                        finish()
                }
                // Hidden first, so that the keys it gives up take nothing.
                Keys.onEscapePressed: renameRow.visible = false
                // A name in use keeps the field open, flagged, for the user
                // to mend.
                Keys.onPressed: {
                    if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
                        return
                    event.accepted = true
                    if (acceptableName)
                        finish()
                }
            }
            VxButton {
                id: renameOk
                objectName: "supportProfileRenameOk"
                vertical: false
                accent: true
                text: qsTr("OK")
                enabled: renameField.acceptableName
                // The press, taking the keys, has usually ended the
                // renaming already.
                onClicked: if (renameRow.visible) renameField.finish()
            }
        }

        SupportParaPages { Layout.fillWidth: true }

        VxLabel { text: qsTr("Automatic supports"); font.bold: true; topPadding: VxStyle.size("gap") }
        SupportSizeField { label: qsTr("Density"); key: "supportDensity"; unit: "%" }
        SupportSizeField { label: qsTr("Overhang angle"); key: "autoSupportAngle"; unit: "°" }
        SupportSizeField { label: qsTr("Lift in support mode"); key: "zLiftHeightInSupportMode" }
        VxCheckBox {
            objectName: "supportEnhancedAutomaticEnable"
            text: qsTr("Reinforce tall pillars")
            checked: SupportPara.supportEnhancedAutomaticEnable
            onToggled: if (checked !== SupportPara.supportEnhancedAutomaticEnable) SupportPara.set_supportEnhancedAutomaticEnable(checked)
        }
        RowLayout {
            spacing: VxStyle.size("gapSmall")
            VxButton {
                objectName: "resetWeightSettings"
                vertical: false
                text: qsTr("Reset weight settings")
                onClicked: SupportPara.resetCurrWeightConf()
            }
            VxButton {
                objectName: "resetAutoSupportSettings"
                vertical: false
                text: qsTr("Reset automatic settings")
                onClicked: SupportPara.resetAutoSupportConf()
            }
        }

        Item { Layout.fillHeight: true }

        VxLabel { text: qsTr("Parameter files"); font.bold: true }
        Flow {
            Layout.fillWidth: true
            spacing: VxStyle.size("gapSmall")
            VxButton {
                objectName: "exportSupportSettings"
                vertical: false
                text: qsTr("Export…")
                onClicked: SupportPara.doProfileOperation("exportSingleProfile")
            }
            VxButton { vertical: false; text: qsTr("Export all profiles…"); onClicked: SupportPara.doProfileOperation("exportAllProfiles") }
            VxButton {
                objectName: "importSupportSettings"
                vertical: false
                text: qsTr("Import…")
                onClicked: SupportPara.doProfileOperation("importProfile")
            }
            VxButton { vertical: false; text: qsTr("Export automatic settings…"); onClicked: SupportPara.exportAutoSupportConf() }
            VxButton { vertical: false; text: qsTr("Import automatic settings…"); onClicked: SupportPara.importAutoSupportConf() }
        }
        VxButton {
            Layout.alignment: Qt.AlignRight
            vertical: false
            accent: true
            text: qsTr("Close")
            onClicked: dialog.close()
        }
    }
}
