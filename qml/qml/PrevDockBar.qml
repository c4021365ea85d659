import QtQuick 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// The dock bar of the slice preview: back to the plate, and the slice file
// (sent to a printer or exported).
Rectangle {
    color: VxStyle.bar
    property var painter

    RowLayout {
        anchors { fill: parent; leftMargin: VxStyle.size("gapMedium"); rightMargin: VxStyle.size("gapMedium") }
        spacing: VxStyle.size("gap")
        VxButton {
            objectName: "backButton"
            text: qsTr("Back")
            iconSource: "qrc:/images/icons/back.svg"
            tip: qsTr("Back to the plate")
            onClicked: WindowOpPara.uiMode = "model"
        }
        Item { Layout.fillWidth: true }
        VxLabel {
            text: CurrentMachinePara.machineType
            color: VxStyle.dimText
        }
        VxButton {
            objectName: "sendToPrinterButton"
            vertical: false
            text: qsTr("Send to printer")
            iconSource: "qrc:/images/icons/printer.svg"
            implicitHeight: VxStyle.size("dockButtonHeight")
            onClicked: NetSendVersionIIControl.visible = true
        }
        VxButton {
            objectName: "exportButton"
            accent: true
            vertical: false
            text: qsTr("Export slice file")
            iconSource: "qrc:/images/icons/export.svg"
            implicitWidth: VxStyle.size("previewDockButtonWidth")
            implicitHeight: VxStyle.size("dockButtonHeight")
            // Ctrl+E in the layer view asks for a layer range; this is the whole file.
            onClicked: {
                if (painter)
                    painter.setSubPictureExportEnable(false)
                MyFileDialog.show("save_slicer")
            }
        }
    }
}
