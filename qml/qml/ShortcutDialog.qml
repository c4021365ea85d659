import QtQuick 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// The program's keys. Opened from the Help menu (dialogShortcutVisible) and
// from the command containers (dialogShortCutVisible).
VxDialog {
    objectName: "shortcutDialog"
    title: qsTr("Shortcuts")
    width: VxStyle.size("shortcutDialogWidth")
    visible: DialogManage.dialogShortcutVisible || DialogManage.dialogShortCutVisible
    onClosed: {
        DialogManage.dialogShortcutVisible = false
        DialogManage.dialogShortCutVisible = false
    }

    Repeater {
        model: [
            ["Ctrl + O", qsTr("open models")],
            ["Ctrl + S", qsTr("save the project")],
            ["Ctrl + Z / Ctrl + Y", qsTr("undo / redo")],
            ["Ctrl + A", qsTr("select all models")],
            ["Delete", qsTr("remove the selected models")],
            [qsTr("Right button drag"), qsTr("turn the view")],
            [qsTr("Wheel, + / -"), qsTr("zoom")],
            [qsTr("Ctrl + arrows"), qsTr("pan")],
            ["Shift + H", qsTr("home view")],
            ["Shift + O / Shift + P", qsTr("perspective / orthographic")],
            [qsTr("Space"), qsTr("run the layer animation")],
            ["Ctrl + 1 / 2 / 3", qsTr("light, middle, heavy supports")],
            ["Esc", qsTr("leave the running tool")]
        ]
        RowLayout {
            VxLabel { text: modelData[0]; Layout.preferredWidth: VxStyle.size("shortcutDialogLabelWidth"); color: VxStyle.accent }
            VxLabel { text: modelData[1]; Layout.fillWidth: true }
        }
    }
}
