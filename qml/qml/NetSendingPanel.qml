import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// First-generation printers: the search, the printers that answered, the
// sliced file sent under a name, and the chosen printer's files with print,
// delete, download, upload and storage commands and the file's preview;
// Stop ends a transfer the printer no longer answers.
VxPanel {
    id: panel
    objectName: "netSendingPanel"
    readonly property var sender: NetSending
    property int printerIndex: -1
    property int fileIndex: -1
    // The row of the printer details list the commands below it act on.
    property int detailIndex: -1
    property string printerIp: ""
    property bool confirmFormat: false

    visible: false
    width: VxStyle.size("netSendingWidth")
    height: column.implicitHeight + 2 * VxStyle.size("gapWide")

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
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: VxStyle.size("gapWide") }
        spacing: VxStyle.size("gapMedium")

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
                iconSize: VxStyle.size("closeIconSize")
                tip: qsTr("Close")
                onClicked: panel.visible = false
            }
        }

        ListView {
            id: printerList
            objectName: "netSendingPrinters"
            Layout.fillWidth: true
            Layout.preferredHeight: VxStyle.size("netFileListHeight")
            clip: true
            model: NetSendingModel
            delegate: Rectangle {
                objectName: "netSendingPrinter" + index
                width: printerList.width
                height: VxStyle.size("tallRowHeight")
                radius: VxStyle.size("radius")
                color: index === panel.printerIndex ? VxStyle.hover : "transparent"
                border.color: index === panel.printerIndex ? VxStyle.accent : "transparent"
                VxLabel {
                    anchors { left: parent.left; leftMargin: VxStyle.size("gap"); verticalCenter: parent.verticalCenter }
                    text: modelData
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        panel.printerIndex = index
                        panel.printerIp = IP
                        panel.sender.setCurrentIpIndex(index)
                        panel.fileIndex = -1
                        panel.sender.scanFile()
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: VxStyle.size("gap")
            VxTextField {
                id: nameField
                objectName: "netSendingFileName"
                Layout.fillWidth: true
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
            spacing: VxStyle.size("gapMedium")
            ListView {
                id: fileList
                objectName: "netSendingFiles"
                Layout.fillWidth: true
                Layout.preferredHeight: VxStyle.size("netJobListHeight")
                clip: true
                model: NetFileModel
                delegate: Rectangle {
                    objectName: "netSendingFile" + index
                    width: fileList.width
                    height: VxStyle.size("rowHeight")
                    radius: VxStyle.size("radius")
                    color: index === panel.fileIndex ? VxStyle.hover : "transparent"
                    RowLayout {
                        anchors { fill: parent; leftMargin: VxStyle.size("gap"); rightMargin: VxStyle.size("gap") }
                        VxLabel { Layout.fillWidth: true; text: fileName; elide: Text.ElideMiddle }
                        VxLabel { text: Math.ceil(fileSize / 1024) + " KB"; color: VxStyle.dimText }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: { panel.fileIndex = index; panel.sender.setSelectFileIndex(index) }
                    }
                }
            }
            ColumnLayout {
                Layout.preferredWidth: VxStyle.size("netPreviewWidth")
                spacing: VxStyle.size("gapTiny")
                Image {
                    objectName: "netSendingPreview"
                    Layout.preferredWidth: VxStyle.size("netPreviewWidth")
                    Layout.preferredHeight: VxStyle.size("netPreviewHeight")
                    fillMode: Image.PreserveAspectFit
                    source: panel.sender.filePreview
                }
                // The print values stored in the previewed file.
                Repeater {
                    model: [
                        [qsTr("Bottom exposure"), PreviewMachineListModel.previewBottomExposureTime],
                        [qsTr("Exposure"), PreviewMachineListModel.previewExposureTime],
                        [qsTr("Layer height"), PreviewMachineListModel.previewLayerHeight],
                        [qsTr("Lift height"), PreviewMachineListModel.previewLayerLiftHeight],
                        [qsTr("Lift speed"), PreviewMachineListModel.previewLayerLiftSpeed],
                        [qsTr("Drop speed"), PreviewMachineListModel.previewLayerDropSpeed]
                    ]
                    delegate: VxLabel {
                        objectName: "netSendingPrintValue" + index
                        Layout.fillWidth: true
                        visible: modelData[1] !== ""
                        text: modelData[0] + ": " + modelData[1]
                        color: VxStyle.dimText
                        font.pixelSize: VxStyle.fontPixels * 0.9
                    }
                }
            }
        }

        Flow {
            Layout.fillWidth: true
            spacing: VxStyle.size("gap")
            readonly property bool hasFile: panel.printerIndex >= 0 && panel.fileIndex >= 0
            VxButton { objectName: "netSendingPrint"; vertical: false; text: qsTr("Print"); enabled: parent.hasFile; onClicked: panel.sender.startPrint() }
            VxButton { objectName: "netSendingStopPrint"; vertical: false; text: qsTr("Stop printing"); enabled: panel.printerIndex >= 0; onClicked: panel.sender.stopPrint() }
            VxButton { objectName: "netSendingDelete"; vertical: false; text: qsTr("Delete"); enabled: parent.hasFile; onClicked: { panel.sender.deleteFile(); panel.fileIndex = -1 } }
            VxButton { objectName: "netSendingDownload"; vertical: false; text: qsTr("Download"); enabled: parent.hasFile; onClicked: MyFileDialog.show("export_file_from_net") }
            VxButton { objectName: "netSendingUpload"; vertical: false; text: qsTr("Upload file"); enabled: panel.printerIndex >= 0; onClicked: MyFileDialog.show("import_file_to_net") }
            VxButton { objectName: "netSendingStorage"; vertical: false; text: panel.sender.currStorageType === 0 ? qsTr("Use USB stick") : qsTr("Use internal memory"); enabled: panel.printerIndex >= 0; onClicked: panel.sender.switchStorage() }
            // A lost packet or answer halts a transfer until it is stopped.
            VxButton { objectName: "netSendingStop"; vertical: false; text: qsTr("Stop"); tip: qsTr("End the running exchange with the printer"); enabled: panel.printerIndex >= 0; onClicked: panel.sender.stop() }
            VxButton { objectName: "netSendingRefresh"; vertical: false; text: qsTr("Refresh"); enabled: panel.printerIndex >= 0; onClicked: { panel.fileIndex = -1; panel.sender.scanFile() } }
        }

        // The chosen printer itself: its name and its storage.
        RowLayout {
            Layout.fillWidth: true
            spacing: VxStyle.size("gap")
            VxTextField {
                id: deviceNameField
                objectName: "netSendingDeviceName"
                Layout.fillWidth: true
                placeholderText: qsTr("New name of the printer")
            }
            VxButton {
                objectName: "netSendingRename"
                vertical: false
                text: qsTr("Rename printer")
                enabled: panel.printerIndex >= 0 && deviceNameField.text.trim() !== ""
                // The printer is searched for again under its new name.
                onClicked: {
                    panel.sender.renameDevice(deviceNameField.text.trim())
                    deviceNameField.text = ""
                    panel.printerIndex = -1
                    panel.fileIndex = -1
                }
            }
            VxButton {
                objectName: "netSendingFormat"
                vertical: false
                visible: !panel.confirmFormat
                text: qsTr("Format storage")
                enabled: panel.printerIndex >= 0
                onClicked: panel.confirmFormat = true
            }
            VxLabel {
                visible: panel.confirmFormat
                text: qsTr("Erase every file on the printer?")
                color: VxStyle.warning
            }
            VxButton {
                objectName: "netSendingFormatYes"
                vertical: false
                visible: panel.confirmFormat
                text: qsTr("Erase")
                onClicked: {
                    panel.confirmFormat = false
                    panel.fileIndex = -1
                    panel.sender.formatStorage()
                }
            }
            VxButton {
                objectName: "netSendingFormatNo"
                vertical: false
                visible: panel.confirmFormat
                text: qsTr("Keep")
                onClicked: panel.confirmFormat = false
            }
        }

        // Printers with marks: the marked ones are connected, renamed or
        // taken off the lists together.
        VxLabel { text: qsTr("Printer details"); font.bold: true }
        ListView {
            id: detailList
            objectName: "previewMachineList"
            Layout.fillWidth: true
            Layout.preferredHeight: VxStyle.size("netCameraListHeight")
            clip: true
            model: PreviewMachineListModel
            delegate: Rectangle {
                objectName: "previewMachine" + index
                width: detailList.width
                height: VxStyle.size("tallRowHeight")
                radius: VxStyle.size("radius")
                color: index === panel.detailIndex ? VxStyle.hover : "transparent"
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        panel.detailIndex = index
                        PreviewMachineListModel.setCurrSelectRow(index)
                    }
                }
                RowLayout {
                    anchors { fill: parent; leftMargin: VxStyle.size("gapTiny"); rightMargin: VxStyle.size("gap") }
                    spacing: VxStyle.size("gap")
                    VxCheckBox {
                        objectName: "previewMachineMark" + index
                        Layout.preferredHeight: VxStyle.size("rowHeight")
                        onToggled: PreviewMachineListModel.indexSelect(index, checked)
                    }
                    VxLabel { Layout.fillWidth: true; text: previewMachineName }
                    VxLabel { text: previewStateStr; color: VxStyle.dimText }
                    VxLabel { text: previewUseAndResidue; color: VxStyle.dimText }
                    VxLabel { text: previewIpStr; color: VxStyle.dimText }
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: VxStyle.size("gap")
            VxTextField {
                id: detailNameField
                objectName: "previewMachineName"
                Layout.fillWidth: true
                placeholderText: qsTr("New name")
            }
            VxButton {
                objectName: "previewMachineRename"
                vertical: false
                text: qsTr("Rename")
                enabled: panel.detailIndex >= 0 && detailNameField.text.trim() !== ""
                onClicked: PreviewMachineListModel.renameDevice(detailNameField.text.trim(), panel.detailIndex)
            }
            VxButton {
                objectName: "previewMachineDelete"
                vertical: false
                text: qsTr("Delete")
                enabled: detailList.count > 0
                onClicked: {
                    PreviewMachineListModel.deleteMachine(panel.detailIndex)
                    panel.detailIndex = -1
                }
            }
            VxButton {
                objectName: "previewMachineConnect"
                vertical: false
                text: qsTr("Connect")
                enabled: detailList.count > 0
                onClicked: PreviewMachineListModel.connectMachine()
            }
        }

        // Printers that take files through their shared folder: where that
        // folder is mounted on this computer ("%1" stands for the printer's
        // address), the share's user, and whether both are remembered.
        VxLabel { text: qsTr("Shared folder"); font.bold: true }
        RowLayout {
            Layout.fillWidth: true
            spacing: VxStyle.size("gap")
            VxTextField {
                id: shareRootField
                objectName: "sharedFolderRoot"
                Layout.fillWidth: true
                placeholderText: qsTr("Mounted folder, %1 for the printer's address")
                Component.onCompleted: text = ConfigSet.getGlobalConfParaS("sharedFolderRoot", "")
                onEditingFinished: ConfigSet.setGlobalConfParaS("sharedFolderRoot", text.trim())
            }
            VxTextField {
                objectName: "sharedFolderUser"
                Layout.preferredWidth: VxStyle.size("netButtonWidth")
                placeholderText: qsTr("User name")
                text: SmabaSharedFolder.userName
                onTextEdited: SmabaSharedFolder.userName = text
            }
            VxCheckBox {
                id: rememberShareBox
                objectName: "sharedFolderRemember"
                Layout.minimumWidth: implicitWidth
                checked: SmabaSharedFolder.rememberMe
                onToggled: SmabaSharedFolder.rememberMe = checked
                text: qsTr("Remember")
                palette.windowText: VxStyle.text
            }
            VxButton {
                objectName: "sharedFolderSave"
                vertical: false
                text: qsTr("Save")
                tip: qsTr("Keeps the printer's address and the user name for the next start")
                onClicked: {
                    if (panel.printerIndex >= 0 && panel.printerIp !== "")
                        SmabaSharedFolder.set_ip(panel.printerIp.split("."))
                    SmabaSharedFolder.writePrinterAddress()
                }
            }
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
