import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// The update check's answer, the download when there is a newer version,
// this version's notes and whether to check at every start.
VxPanel {
    id: panel
    objectName: "checkUpdatePanel"
    visible: CheckUpdate.uiVisible
    width: 460 * T_r
    height: column.implicitHeight + 20 * T_r

    MouseArea { anchors.fill: parent; hoverEnabled: true }

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 10 * T_r }
        spacing: 8 * T_r

        RowLayout {
            Layout.fillWidth: true
            VxLabel { Layout.fillWidth: true; text: qsTr("Updates"); font.bold: true }
            VxButton {
                objectName: "checkUpdateClose"
                vertical: false
                iconSource: "qrc:/images/icons/cancel.svg"
                iconSize: 14 * T_r
                tip: qsTr("Close")
                onClicked: CheckUpdate.uiVisible = false
            }
        }
        VxLabel {
            objectName: "checkUpdateInfo"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: CheckUpdate.networkStatus === 0 ? qsTr("Checking…") : CheckUpdate.currVersionInfo
        }
        VxButton {
            objectName: "checkUpdateDownload"
            vertical: false
            accent: true
            visible: CheckUpdate.isNewRealease && CheckUpdate.downUrl.indexOf("https://") === 0
            text: qsTr("Download")
            onClicked: Qt.openUrlExternally(CheckUpdate.downUrl)
        }
        ScrollView {
            visible: CheckUpdate.releaseNote.trim() !== ""
            Layout.fillWidth: true
            Layout.preferredHeight: 140 * T_r
            clip: true
            VxLabel { width: panel.width - 30 * T_r; wrapMode: Text.WordWrap; text: CheckUpdate.releaseNote; color: VxStyle.dimText }
        }
        VxCheckBox {
            objectName: "checkUpdateAtStart"
            text: qsTr("Check for updates at start")
            checked: CheckUpdate.checkAtBoot
            onToggled: CheckUpdate.checkAtBoot = checked
        }
    }
}
