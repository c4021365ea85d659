import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// First-generation printers: the search, the printers that answered, the
// sliced file sent under a name, and the chosen printer's files with print,
// delete, download, upload and storage commands and the file's preview.
VxPanel {
    id: panel
    objectName: "netSendingPanel"
    readonly property var sender: NetSending
    property int printerIndex: -1
    property int fileIndex: -1

    visible: false
    width: 560 * T_r
    height: column.implicitHeight + 20 * T_r

    MouseArea { anchors.fill: parent; hoverEnabled: true }

    onVisibleChanged: {
        if (!visible)
            return
        MyFileDialog.updateDefaultExportFileSuffixList()
        const base = MyFileDialog.getDefaultExportFileBaseName()
        nameField.text = (base.replace(/_/g, "") === "" ? "plate" : base) + "." + MyFileDialog.getDefaultExportFileSuffix()
    }

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 10 * T_r }
        spacing: 8 * T_r

        RowLayout {
            Layout.fillWidth: true
            VxLabel { Layout.fillWidth: true; text: qsTr("First-generation printers"); font.bold: true }
            VxButton {
                objectName: "netSendingSearch"
                vertical: false
                text: qsTr("Search")
                onClicked: { panel.printerIndex = -1; panel.sender.scan() }
            }
            VxButton {
                objectName: "netSendingClose"
                vertical: false
                iconSource: "qrc:/images/icons/cancel.svg"
                iconSize: 14 * T_r
                tip: qsTr("Close")
                onClicked: panel.visible = false
            }
        }

        ListView {
            id: printerList
            objectName: "netSendingPrinters"
            Layout.fillWidth: true
            Layout.preferredHeight: 90 * T_r
            clip: true
            model: NetSendingModel
            delegate: Rectangle {
                objectName: "netSendingPrinter" + index
                width: printerList.width
                height: 26 * T_r
                radius: 3 * T_r
                color: index === panel.printerIndex ? VxStyle.hover : "transparent"
                border.color: index === panel.printerIndex ? VxStyle.accent : "transparent"
                VxLabel {
                    anchors { left: parent.left; leftMargin: 6 * T_r; verticalCenter: parent.verticalCenter }
                    text: modelData
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        panel.printerIndex = index
                        panel.sender.setCurrentIpIndex(index)
                        panel.fileIndex = -1
                        panel.sender.scanFile()
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 6 * T_r
            TextField {
                id: nameField
                objectName: "netSendingFileName"
                Layout.fillWidth: true
                selectByMouse: true
                color: VxStyle.text
                font.pixelSize: VxStyle.fontPixels
                background: Rectangle { color: VxStyle.field; radius: 3 * T_r; border.color: VxStyle.panelEdge }
            }
            VxButton {
                objectName: "netSendingSend"
                accent: true
                vertical: false
                text: qsTr("Send")
                enabled: panel.printerIndex >= 0 && nameField.text.trim() !== ""
                onClicked: panel.sender.startSending(nameField.text.trim(), panel.printerIndex)
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8 * T_r
            ListView {
                id: fileList
                objectName: "netSendingFiles"
                Layout.fillWidth: true
                Layout.preferredHeight: 150 * T_r
                clip: true
                model: NetFileModel
                delegate: Rectangle {
                    objectName: "netSendingFile" + index
                    width: fileList.width
                    height: 24 * T_r
                    radius: 3 * T_r
                    color: index === panel.fileIndex ? VxStyle.hover : "transparent"
                    RowLayout {
                        anchors { fill: parent; leftMargin: 6 * T_r; rightMargin: 6 * T_r }
                        VxLabel { Layout.fillWidth: true; text: fileName; elide: Text.ElideMiddle }
                        VxLabel { text: Math.ceil(fileSize / 1024) + " KB"; color: VxStyle.dimText }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: { panel.fileIndex = index; panel.sender.setSelectFileIndex(index) }
                    }
                }
            }
            Image {
                objectName: "netSendingPreview"
                Layout.preferredWidth: 150 * T_r
                Layout.preferredHeight: 150 * T_r
                fillMode: Image.PreserveAspectFit
                source: panel.sender.filePreview
            }
        }

        Flow {
            Layout.fillWidth: true
            spacing: 6 * T_r
            readonly property bool hasFile: panel.printerIndex >= 0 && panel.fileIndex >= 0
            VxButton { objectName: "netSendingPrint"; vertical: false; text: qsTr("Print"); enabled: parent.hasFile; onClicked: panel.sender.startPrint() }
            VxButton { objectName: "netSendingStopPrint"; vertical: false; text: qsTr("Stop printing"); enabled: panel.printerIndex >= 0; onClicked: panel.sender.stopPrint() }
            VxButton { objectName: "netSendingDelete"; vertical: false; text: qsTr("Delete"); enabled: parent.hasFile; onClicked: { panel.sender.deleteFile(); panel.fileIndex = -1 } }
            VxButton { objectName: "netSendingDownload"; vertical: false; text: qsTr("Download"); enabled: parent.hasFile; onClicked: MyFileDialog.show("export_file_from_net") }
            VxButton { objectName: "netSendingUpload"; vertical: false; text: qsTr("Upload file"); enabled: panel.printerIndex >= 0; onClicked: MyFileDialog.show("import_file_to_net") }
            VxButton { objectName: "netSendingStorage"; vertical: false; text: panel.sender.currStorageType === 0 ? qsTr("Use USB stick") : qsTr("Use internal memory"); enabled: panel.printerIndex >= 0; onClicked: panel.sender.switchStorage() }
            VxButton { objectName: "netSendingRefresh"; vertical: false; text: qsTr("Refresh"); enabled: panel.printerIndex >= 0; onClicked: { panel.fileIndex = -1; panel.sender.scanFile() } }
        }

        VxLabel {
            objectName: "netSendingInfo"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            visible: text !== ""
            color: VxStyle.dimText
            text: panel.sender.info
        }
    }
}
