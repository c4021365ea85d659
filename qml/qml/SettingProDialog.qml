import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// The program's own settings: the graphics card to prefer and the quality
// of its drawing, the share of the memory the program may use, the
// automatic project backup and how the view turns in support mode.
VxDialog {
    id: dialog
    objectName: "settingProDialog"
    title: qsTr("Settings")
    width: VxStyle.size("settingProWidth")
    visible: DialogManage.dialogSettingProVisible
    onClosed: DialogManage.dialogSettingProVisible = false

    property var cards: []
    property string videoMemory: ""
    property real memoryRatio: 0.85
    onVisibleChanged: {
        if (!visible)
            return
        cards = PcInfo.getGraphicCardNames()
        videoMemory = PcInfo.getCurrentGraphicVideoMemory()
        memoryRatio = PcInfo.getAllowedPhysicalMemoryRatio()
    }

    RowLayout {
        VxLabel { text: qsTr("Graphics card:"); Layout.preferredWidth: VxStyle.size("settingProDialogLabelWidth") }
        VxComboBox {
            objectName: "settingGraphicsCard"
            Layout.fillWidth: true
            model: dialog.cards
            currentIndex: Math.max(0, dialog.cards.indexOf(PcInfo.getCurrentGraphicCard()))
            onActivated: {
                PcInfo.setCurrentGraphicCard(dialog.cards[index])
                dialog.videoMemory = PcInfo.getCurrentGraphicVideoMemory()
            }
        }
    }
    // Smoothing of edges (samples per pixel); it takes effect after a
    // restart, which the question offers. Refused, the box shows the stored
    // value again.
    RowLayout {
        VxLabel { text: qsTr("Graphics quality:"); Layout.preferredWidth: VxStyle.size("settingProDialogLabelWidth") }
        VxComboBox {
            objectName: "settingGraphicsQuality"
            Layout.fillWidth: true
            readonly property var qualities: ["1", "2", "3", "4"]
            model: qualities
            currentIndex: qualities.indexOf(GlobalPara.graphicsQuality)
            onActivated: ConfigSet.questionSetGlobalConfParaS("graphicsQuality", qualities[index], qsTr("Graphics quality"),
                                                              qsTr("The new graphics quality takes effect after a restart. Restart now?"))
        }
    }
    VxLabel {
        objectName: "settingVideoMemory"
        text: qsTr("Video memory: %1").arg(dialog.videoMemory)
        color: VxStyle.dimText
    }
    VxField {
        objectName: "settingMemoryRatio"
        Layout.fillWidth: true
        label: qsTr("Memory the program may use:")
        labelWidth: VxStyle.size("settingProFieldLabelWidth")
        unit: "%"
        decimals: 0
        from: 20
        to: 100
        value: Math.round(dialog.memoryRatio * 100)
        onCommitted: {
            PcInfo.setAllowedPhysicalMemoryRatio(value / 100)
            dialog.memoryRatio = PcInfo.getAllowedPhysicalMemoryRatio()
        }
    }
    VxLabel {
        text: qsTr("of %1 MB").arg(PcInfo.getSystemPhysicalMemory_MB())
        color: VxStyle.dimText
    }
    VxField {
        Layout.fillWidth: true
        label: qsTr("Back up the project every:")
        labelWidth: VxStyle.size("settingProFieldLabelWidth")
        unit: "min"
        decimals: 0
        from: 0
        to: 1440
        value: GlobalPara.autosaveInterval
        onCommitted: GlobalPara.autosaveInterval = value
    }
    RowLayout {
        VxLabel { text: qsTr("Backup folder:"); Layout.preferredWidth: VxStyle.size("settingProDialogLabelWidth") }
        VxTextField {
            objectName: "settingAutosavePath"
            Layout.fillWidth: true
            shown: GlobalPara.autosavePath
            onEditingFinished: {
                if (text !== GlobalPara.autosavePath)
                    GlobalPara.autosavePath = text
            }
        }
        VxButton {
            objectName: "settingAutosavePathChoose"
            vertical: false
            text: qsTr("Choose…")
            onClicked: MyFileDialog.show("autosave_path")
        }
    }
    VxCheckBox {
        objectName: "settingSupportModelCenter"
        text: qsTr("In support mode, turn the view about the selected model")
        checked: GlobalPara.bEnableSupportModelCenter
        onToggled: GlobalPara.bEnableSupportModelCenter = checked
    }
    VxCheckBox {
        text: qsTr("Graphics compatibility mode (after a restart)")
        checked: GlobalPara.bForceGraphicsCompatibility
        onToggled: GlobalPara.bForceGraphicsCompatibility = checked
    }
}
