import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// Picks a printer model from the catalogue and adds it to the printers.
VxDialog {
    id: dialog
    objectName: "addPrinterDialog"
    // Over the whole window, not inside the printer row that owns it.
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    visible: false
    title: qsTr("Add a printer")
    width: VxStyle.size("addPrinterWidth")
    height: VxStyle.size("addPrinterHeight")
    onClosed: close()

    property int chosen: -1

    ListView {
        id: catalogue
        objectName: "printerCatalogue"
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        // Catalogue rows, without the models whose definition is missing.
        model: VendorListModel.offeredRows
        delegate: ItemDelegate {
            objectName: "catalogueRow:" + VendorListModel.name(modelData)
            width: catalogue.width
            highlighted: dialog.chosen === modelData
            contentItem: VxLabel {
                text: VendorListModel.name(modelData)
                leftPadding: VxStyle.size("gapMedium")
            }
            onClicked: {
                dialog.chosen = modelData
                VendorListModel.setCurrSelectIndex(modelData)
            }
        }
        ScrollBar.vertical: ScrollBar {}
    }
    RowLayout {
        Layout.alignment: Qt.AlignRight
        VxButton { vertical: false; text: qsTr("Cancel"); onClicked: dialog.close() }
        VxButton {
            objectName: "addPrinterConfirm"
            vertical: false
            accent: true
            text: qsTr("Add")
            enabled: dialog.chosen >= 0
            onClicked: {
                MachineListModel.addNewMachine(VendorListModel.name(dialog.chosen),
                                               VendorListModel.type(dialog.chosen))
                dialog.close()
            }
        }
    }
}
