import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// Picks a printer model from the catalogue and adds it to the printers.
Popup {
    id: dialog
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: 420 * T_r
    height: 460 * T_r
    padding: 12 * T_r
    background: VxPanel {}

    property int chosen: -1

    ColumnLayout {
        anchors.fill: parent
        spacing: 8 * T_r
        VxLabel { text: qsTr("Add a printer"); font.bold: true; font.pixelSize: 15 * T_r }
        ListView {
            id: catalogue
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: VendorListModel.rowCount()
            delegate: ItemDelegate {
                width: catalogue.width
                highlighted: dialog.chosen === index
                contentItem: VxLabel {
                    text: VendorListModel.name(index)
                    leftPadding: 8 * T_r
                }
                onClicked: {
                    dialog.chosen = index
                    VendorListModel.setCurrSelectIndex(index)
                }
            }
            ScrollBar.vertical: ScrollBar {}
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            VxButton { vertical: false; text: qsTr("Cancel"); onClicked: dialog.close() }
            VxButton {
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
}
