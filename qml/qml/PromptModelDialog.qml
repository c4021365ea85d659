import QtQuick 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// Shown when a command that works on the selection finds none.
VxDialog {
    objectName: "promptModelDialog"
    title: qsTr("Tips")
    width: VxStyle.size("promptModelDialogWidth")
    visible: LoadedFileListModel.selectModelPrompt
    onClosed: LoadedFileListModel.selectModelPrompt = false

    VxLabel {
        objectName: "promptModelText"
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        text: qsTr("Please select a model first")
    }
    VxButton {
        objectName: "promptModelOk"
        Layout.alignment: Qt.AlignRight
        vertical: false
        accent: true
        text: qsTr("OK")
        onClicked: LoadedFileListModel.selectModelPrompt = false
    }
}
