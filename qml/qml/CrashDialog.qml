import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import Vexil 1.0
import "../component"

// A condition the program cannot go on from, or a serious error. Closing
// the dialog only hides it: the user may still save the work in hand.
Window {
    id: dialog
    objectName: "crashDialog"
    flags: Qt.Dialog
    modality: Qt.ApplicationModal
    title: qsTr("Crash info")
    width: VxStyle.size("crashDialogWidth")
    height: VxStyle.size("crashDialogHeight")
    color: VxStyle.panel
    visible: CrashDialog.crashVisible

    onVisibleChanged: {
        if (!visible)
            CrashDialog.crashVisible = false
    }

    ColumnLayout {
        anchors { fill: parent; margins: VxStyle.size("gapHuge") }
        spacing: VxStyle.size("gapLarge")
        ScrollView {
            id: scroll
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            TextArea {
                width: scroll.availableWidth
                readOnly: true
                wrapMode: TextEdit.Wrap
                text: CrashDialog.crashInfo
                color: VxStyle.text
                background: Rectangle { color: VxStyle.field }
            }
        }
        VxButton {
            Layout.alignment: Qt.AlignRight
            vertical: false
            accent: true
            objectName: "crashDialogClose"
            text: qsTr("Close")
            onClicked: CrashDialog.crashVisible = false
        }
    }
}
