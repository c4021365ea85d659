import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// Sending the sliced file to a printer on the network: the printers found by
// the search, the name the file gets on the printer, and Send. The search
// only runs when the user presses it. Once a send is accepted the panel
// closes and the progress display follows the transfer.
VxPanel {
    id: panel
    objectName: "netSendPanel"
    readonly property var control: NetSendVersionIIControl
    readonly property int pageState: control.currentState
    readonly property var printers: control.model
    // Where the search goes: a printer's address or its network's broadcast
    // address. Nothing leaves this computer until the user names one.
    readonly property string addressKey: "netSendDiscoveryAddress"
    // The user asks for the first-generation printers' panel.
    signal versionIRequested()

    visible: control.visible
    width: VxStyle.size("netSendWidth")
    height: column.implicitHeight + 2 * VxStyle.size("gapWide")

    // Clicks inside the panel stay away from the view under it.
    MouseArea { anchors.fill: parent; hoverEnabled: true }

    function stateText(machineState) {
        if (machineState === NetSendClientModelItem.Idle)
            return qsTr("Idle")
        if (machineState === NetSendClientModelItem.Busy)
            return qsTr("Busy")
        return qsTr("Unknown")
    }

    function fileName() {
        return nameField.text.trim() + "." + formatBox.currentText
    }

    // The suffixes the current slice can be written as: those of the
    // previewed file's export filter ("Name(*.abc)"), else those the
    // current printer writes.
    property var suffixes: []
    function suffixesIn(filters) {
        const found = []
        const pattern = /\*\.([A-Za-z0-9_]+)/g
        let match
        while ((match = pattern.exec(filters)) !== null)
            if (found.indexOf(match[1]) < 0)
                found.push(match[1])
        return found
    }
    function exportSuffixes() {
        const found = suffixesIn(MyFileDialog.defaultExportFileSuffixList.join(";;"))
        return found.length > 0 ? found : suffixesIn(ConfigSet.getMachineConfParaS("writeFileFormat", ""))
    }
    // A previewed slice of the plate has no file name of its own yet.
    function proposedBaseName() {
        const name = MyFileDialog.getDefaultExportFileBaseName()
        return name.replace(/_/g, "") === "" ? "plate" : name
    }

    onVisibleChanged: {
        if (!visible)
            return
        addressField.shown = ConfigSet.getGlobalConfParaS(panel.addressKey, "127.0.0.1")
        MyFileDialog.updateDefaultExportFileSuffixList()
        suffixes = exportSuffixes()
        nameField.text = proposedBaseName()
        formatBox.currentIndex = Math.max(suffixes.indexOf(MyFileDialog.getDefaultExportFileSuffix()), 0)
    }

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: VxStyle.size("gapWide") }
        spacing: VxStyle.size("gapMedium")

        RowLayout {
            Layout.fillWidth: true
            VxLabel {
                Layout.fillWidth: true
                text: qsTr("Send to printer")
                font.bold: true
            }
            VxButton {
                objectName: "netSearchButton"
                vertical: false
                text: qsTr("Search")
                enabled: panel.control.linkAvailable && panel.pageState !== NetSendVersionIIControl.ScanMachine
                onClicked: panel.control.broadcastScan()
            }
            VxButton {
                objectName: "netSendVersionIButton"
                vertical: false
                text: qsTr("Older printers")
                tip: qsTr("Printers of the first generation")
                onClicked: { panel.control.visible = false; panel.versionIRequested() }
            }
            VxButton {
                objectName: "netSendCloseButton"
                vertical: false
                iconSource: "qrc:/images/icons/cancel.svg"
                iconSize: VxStyle.size("closeIconSize")
                tip: qsTr("Close")
                onClicked: panel.control.visible = false
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: VxStyle.size("gap")
            VxLabel {
                text: qsTr("Search address")
                color: VxStyle.dimText
            }
            VxTextField {
                id: addressField
                objectName: "netSearchAddress"
                Layout.fillWidth: true
                onEditingFinished: {
                    ConfigSet.setGlobalConfParaS(panel.addressKey, text.trim())
                    shown = text.trim()
                }
            }
        }

        // How long a printer may take to answer, how often it is asked to
        // connect before the user is asked, and whether it checks the file
        // it received. A new time-out reaches the printers on Apply.
        RowLayout {
            Layout.fillWidth: true
            spacing: VxStyle.size("gap")
            VxField {
                objectName: "netSendTimeout"
                Layout.fillWidth: true
                label: qsTr("Time-out (ms)")
                labelWidth: VxStyle.size("netSendLabelWidth")
                decimals: 0
                from: 3000
                to: 20000
                value: GlobalPara.netSendTimeout
                onCommitted: GlobalPara.netSendTimeout = Math.round(value)
            }
            VxButton {
                objectName: "netSendTimeoutApply"
                vertical: false
                text: qsTr("Apply")
                tip: qsTr("Printers use the new time-out from now on")
                onClicked: panel.control.setNetworkTimeout(GlobalPara.netSendTimeout)
            }
            VxField {
                objectName: "netSendTimeoutCount"
                label: qsTr("Tries")
                labelWidth: VxStyle.size("netSendShortLabelWidth")
                decimals: 0
                from: 1
                to: 20
                value: GlobalPara.netSendTimeoutCount
                onCommitted: GlobalPara.netSendTimeoutCount = Math.round(value)
            }
        }
        VxCheckBox {
            id: checkFileBox
            objectName: "netSendCheckFile"
            text: qsTr("The printer checks the file it receives")
            checked: GlobalPara.netSendCheckFileFlag
            onToggled: GlobalPara.netSendCheckFileFlag = checked
            palette.windowText: VxStyle.text
        }

        // One page at a time: the hint before the first search, the search
        // under way, the list, or the note that nothing answered.
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: VxStyle.size("printerListHeight")

            VxLabel {
                anchors.centerIn: parent
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                visible: text !== ""
                color: VxStyle.dimText
                text: !panel.control.linkAvailable ? panel.control.linkError()
                      : panel.pageState === NetSendVersionIIControl.Normal ? qsTr("Press Search to find the printers on the network.")
                      : panel.pageState === NetSendVersionIIControl.ScanMachine ? qsTr("Searching for printers…")
                      : panel.pageState === NetSendVersionIIControl.NotMachine ? qsTr("No printer was found.")
                      : ""
            }

            ListView {
                id: list
                objectName: "printerList"
                anchors.fill: parent
                clip: true
                visible: panel.control.linkAvailable && panel.pageState === NetSendVersionIIControl.MachineList
                model: panel.printers
                spacing: VxStyle.size("gapTiny")
                delegate: Rectangle {
                    objectName: "printerRow" + index
                    readonly property var row: panel.printers.get(index)
                    width: list.width
                    height: VxStyle.size("printerRowHeight")
                    radius: VxStyle.size("filletStyleSize")
                    color: index === panel.printers.currentIndex ? VxStyle.hover
                           : index === panel.printers.hoverIndex ? VxStyle.rowHoverTint : "transparent"
                    border.color: index === panel.printers.currentIndex ? VxStyle.accent : "transparent"

                    RowLayout {
                        anchors { fill: parent; leftMargin: VxStyle.size("gap"); rightMargin: VxStyle.size("gapMedium") }
                        spacing: VxStyle.size("gapMedium")
                        Image {
                            Layout.preferredWidth: VxStyle.size("printerIconSize")
                            Layout.preferredHeight: VxStyle.size("printerIconSize")
                            sourceSize: Qt.size(width, height)
                            fillMode: Image.PreserveAspectFit
                            source: row ? row.imageUrl : ""
                            // Printers without a picture of their own get the plain one.
                            onStatusChanged: if (status === Image.Error) source = "qrc:/images/icons/printer.svg"
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: VxStyle.size("gapTiny")
                            VxLabel { Layout.fillWidth: true; text: row ? row.machineName : "" }
                            VxLabel { Layout.fillWidth: true; text: row ? row.ip : ""; color: VxStyle.dimText }
                        }
                        VxLabel {
                            text: row ? panel.stateText(row.machineState) : ""
                            color: row && row.machineState === NetSendClientModelItem.Busy ? VxStyle.warning : VxStyle.dimText
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        hoverEnabled: true
                        onEntered: panel.printers.hoverIndex = index
                        onExited: panel.printers.hoverIndex = -1
                        onClicked: panel.printers.currentIndex = index
                    }
                }
            }

            // While the chosen printer is asked to connect, nothing else
            // in the list can be picked.
            Rectangle {
                anchors.fill: parent
                visible: panel.control.connectClientFlag
                color: VxStyle.busyShade
                radius: VxStyle.size("filletStyleSize")
                MouseArea { anchors.fill: parent }
                Column {
                    anchors.centerIn: parent
                    spacing: VxStyle.size("gapMedium")
                    VxLabel {
                        objectName: "netConnectingNote"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: qsTr("Connecting to the printer…")
                    }
                    VxButton {
                        objectName: "netConnectingCancel"
                        anchors.horizontalCenter: parent.horizontalCenter
                        vertical: false
                        text: qsTr("Cancel")
                        onClicked: panel.control.cancelConnect()
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: VxStyle.size("gap")
            VxTextField {
                id: nameField
                objectName: "netSendFileName"
                Layout.fillWidth: true
            }
            VxComboBox {
                id: formatBox
                objectName: "netSendFormat"
                Layout.preferredWidth: VxStyle.size("netButtonWidth")
                model: panel.suffixes
                palette.buttonText: VxStyle.text
                palette.button: VxStyle.field
            }
            VxButton {
                objectName: "netSendButton"
                accent: true
                vertical: false
                text: qsTr("Send")
                enabled: panel.pageState === NetSendVersionIIControl.MachineList && !panel.control.connectClientFlag
                         && nameField.text.trim() !== "" && formatBox.currentText !== ""
                onClicked: panel.control.sendFile(panel.fileName())
            }
        }
    }
}
