import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// Why a plug-in could not be imported, installed or loaded: every failure
// the plug-in manager reports is listed, with its reason, until the user
// closes the notice.
VxDialog {
    id: notice
    objectName: "pluginFailureNotice"
    title: qsTr("A plugin could not be used")
    closeName: "pluginFailureClose"
    // Over the window's other content as the menus' panels are, under the
    // menus; above the plug-in panel it opens at the place of, as the
    // failure comes from that panel's import.
    parent: Overlay.overlay
    z: -0.5
    width: implicitWidth
    visible: false
    border.color: VxStyle.warning
    onClosed: close()
    property var reasons: []
    readonly property string reasonText: reasons.join("\n")

    Connections {
        target: PluginManager
        function onApplyPluginFailureSig(failureInfo) {
            notice.reasons = notice.reasons.concat([failureInfo])
            notice.open()
        }
    }
    onVisibleChanged: if (!visible) reasons = []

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
