import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// Why a plug-in could not be imported, installed or loaded: every failure
// the plug-in manager reports is listed, with its reason, until the user
// closes the notice.
Popup {
    id: notice
    objectName: "pluginFailureNotice"
    padding: VxStyle.size("gapWide")
    closePolicy: Popup.CloseOnEscape
    property var reasons: []
    readonly property string reasonText: reasons.join("\n")

    Connections {
        target: PluginManager
        function onApplyPluginFailureSig(failureInfo) {
            notice.reasons = notice.reasons.concat([failureInfo])
            notice.open()
        }
    }
    onClosed: reasons = []

    background: Rectangle { color: VxStyle.panel; border.color: VxStyle.warning; radius: VxStyle.size("filletStyleSize") }

    contentItem: ColumnLayout {
        spacing: VxStyle.size("gap")
        RowLayout {
            VxLabel { Layout.fillWidth: true; text: qsTr("A plugin could not be used"); font.bold: true }
            VxButton { objectName: "pluginFailureClose"; vertical: false; text: "✕"; onClicked: notice.close() }
        }
        Repeater {
            model: notice.reasons
            delegate: VxLabel {
                objectName: "pluginFailureReason"
                Layout.preferredWidth: VxStyle.size("pluginNoticeTextWidth")
                wrapMode: Text.WrapAnywhere
                text: modelData
            }
        }
    }
}
