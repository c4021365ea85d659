import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// The printer the plate is sliced for, with its settings dialog.
RowLayout {
    spacing: VxStyle.size("gapSmall")

    Image {
        source: "qrc:/images/icons/printer.svg"
        sourceSize: Qt.size(VxStyle.size("printerSelectorIconSize"), VxStyle.size("printerSelectorIconSize"))
    }
    VxComboBox {
        id: printers
        objectName: "printerCombo"
        Layout.preferredWidth: VxStyle.size("printerSelectorWidth")
        model: MachineListModel
        textRole: "machineName"
        currentIndex: MachineListModel.currentIndex
        displayText: count > 0 ? currentText : qsTr("No printer")
        onActivated: MachineListModel.currentIndex = index
        contentItem: VxLabel {
            leftPadding: VxStyle.size("gapMedium")
            text: printers.displayText
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            implicitHeight: VxStyle.size("fieldHeight")
            color: VxStyle.field
            radius: VxStyle.size("radius")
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
