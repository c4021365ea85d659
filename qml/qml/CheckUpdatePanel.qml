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
    width: VxStyle.size("checkUpdateWidth")
    height: column.implicitHeight + 2 * VxStyle.size("gapWide")

    MouseArea { anchors.fill: parent; hoverEnabled: true }

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: VxStyle.size("gapWide") }
        spacing: VxStyle.size("gapMedium")

        RowLayout {
            Layout.fillWidth: true
            VxLabel { Layout.fillWidth: true; text: qsTr("Updates"); font.bold: true }
            VxButton {
                objectName: "checkUpdateClose"
                vertical: false
                iconSource: "qrc:/images/icons/cancel.svg"
                iconSize: VxStyle.size("closeIconSize")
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
            Layout.preferredHeight: VxStyle.size("releaseNoteHeight")
            clip: true
            VxLabel { width: panel.width - VxStyle.size("releaseNoteInset"); wrapMode: Text.WordWrap; text: CheckUpdate.releaseNote; color: VxStyle.dimText }
        }
        VxCheckBox {
            objectName: "checkUpdateAtStart"
            text: qsTr("Check for updates at start")
            checked: CheckUpdate.checkAtBoot
            onToggled: CheckUpdate.checkAtBoot = checked
        }
    }
}
