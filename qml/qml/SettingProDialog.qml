import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// The program's own settings: the graphics card to prefer, the share of
// the memory the program may use, and the automatic project backup.
VxDialog {
    id: dialog
    objectName: "settingProDialog"
    title: qsTr("Settings")
    width: 460 * T_r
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
        VxLabel { text: qsTr("Graphics card:"); Layout.preferredWidth: 150 * T_r }
        ComboBox {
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
    VxLabel {
        objectName: "settingVideoMemory"
        text: qsTr("Video memory: %1").arg(dialog.videoMemory)
        color: VxStyle.dimText
    }
    VxField {
        objectName: "settingMemoryRatio"
        Layout.fillWidth: true
        label: qsTr("Memory the program may use:")
        labelWidth: 210 * T_r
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
        labelWidth: 210 * T_r
        unit: "min"
        decimals: 0
        from: 0
        to: 1440
        value: GlobalPara.autosaveInterval
        onCommitted: GlobalPara.autosaveInterval = value
    }
    CheckBox {
        text: qsTr("Graphics compatibility mode (after a restart)")
        checked: GlobalPara.bForceGraphicsCompatibility
        onToggled: GlobalPara.bForceGraphicsCompatibility = checked
    }
}
