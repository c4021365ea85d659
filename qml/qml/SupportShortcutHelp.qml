import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// The keys of support mode, over the top left of the view.
VxDialog {
    objectName: "supportShortcutHelp"
    title: qsTr("Support mode keys")
    width: VxStyle.size("supportShortcutHelpWidth")
    onClosed: {
        DialogManage.dialogSupportShortcutHelpVisible = false
        ConfigSet.setGlobalConfParaS("visibilitySupportShotcutHelp", "0")
    }

    Repeater {
        model: [
            [qsTr("Click the model"), qsTr("add a support")],
            [qsTr("Shift + drag"), qsTr("move a tip, pillar or joint")],
            [qsTr("Double-click a joint"), qsTr("bridge to another point")],
            [qsTr("Ctrl + rectangle"), qsTr("pick points or supports")],
            [qsTr("D / E"), qsTr("delete / edit supports")],
            [qsTr("Delete"), qsTr("remove the marked supports")],
            [qsTr("Ctrl + 1 / 2 / 3"), qsTr("light, middle, heavy supports")],
            [qsTr("Ctrl + Z / Y"), qsTr("undo / redo")]
        ]
        RowLayout {
            VxLabel { text: modelData[0]; Layout.preferredWidth: VxStyle.size("supportShortcutHelpLabelWidth"); color: VxStyle.accent }
            VxLabel { text: modelData[1]; Layout.fillWidth: true }
        }
    }
}
