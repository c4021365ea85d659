import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// The recently opened files, newest first, and the examples shipped with
// the program; a click opens the file.
VxDialog {
    id: dialog
    objectName: "lastOpenedDialog"
    title: qsTr("Recently Opened")
    width: VxStyle.size("lastOpenedWidth")
    visible: DialogManage.lastOpenedDialogVisible
    onClosed: DialogManage.lastOpenedDialogVisible = false

    function open(path) {
        DialogManage.lastOpenedDialogVisible = false
        WindowOpPara.loadFile(path)
    }

    ListView {
        id: recent
        objectName: "recentList"
        Layout.fillWidth: true
        Layout.preferredHeight: Math.max(1, Math.min(8, count)) * VxStyle.size("rowHeight")
        clip: true
        model: RecentFileListModel
        delegate: RowLayout {
            width: recent.width
            height: VxStyle.size("rowHeight")
            VxButton {
                objectName: "recentFile" + index
                Layout.fillWidth: true
                vertical: false
                alignment: Qt.AlignLeft
                text: fileName_abbr
                tip: fileName
                onClicked: dialog.open(fileName)
            }
            VxButton {
                vertical: false
                iconSource: "qrc:/images/icons/open.svg"
                iconSize: VxStyle.size("closeIconSize")
                tip: qsTr("Show in the folder")
                onClicked: {
                    if (!WindowOpPara.selectFile(fileName))
                        Qt.openUrlExternally(WindowOpPara.getPathUrl(fileNameDir))
                }
            }
        }
    }
    VxLabel { visible: recent.count === 0; text: qsTr("No file opened yet"); color: VxStyle.dimText }
    VxLabel { text: qsTr("Examples"); font.bold: true }
    Flow {
        Layout.fillWidth: true
        spacing: VxStyle.size("gapSmall")
        Repeater {
            model: ExampleListModel
            VxButton {
                objectName: "example" + index
                vertical: false
                text: exampleName
                onClicked: dialog.open(ExampleListModel.currentExampleDir + exampleName)
            }
        }
    }
}
