import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// The printer the plate is sliced for, with its settings dialog.
RowLayout {
    spacing: 4 * T_r

    Image {
        source: "qrc:/images/icons/printer.svg"
        sourceSize: Qt.size(20 * T_r, 20 * T_r)
    }
    VxComboBox {
        id: printers
        objectName: "printerCombo"
        Layout.preferredWidth: 220 * T_r
        model: MachineListModel
        textRole: "machineName"
        currentIndex: MachineListModel.currentIndex
        displayText: count > 0 ? currentText : qsTr("No printer")
        onActivated: MachineListModel.currentIndex = index
        contentItem: VxLabel {
            leftPadding: 8 * T_r
            text: printers.displayText
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            implicitHeight: 28 * T_r
            color: VxStyle.field
            radius: 3 * T_r
            border.color: printers.hovered ? VxStyle.accent : VxStyle.panelEdge
        }
    }
    VxButton {
        vertical: false
        iconSource: "qrc:/images/icons/settings.svg"
        tip: qsTr("Printer settings")
        onClicked: CurrentMachinePara.dialogVisible = true
    }
    VxButton {
        objectName: "addPrinterButton"
        vertical: false
        text: qsTr("Add…")
        tip: qsTr("Add a printer from the catalogue")
        onClicked: addPrinter.open()
    }
    AddPrinterDialog { id: addPrinter }
}
