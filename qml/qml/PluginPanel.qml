import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// The installed plug-ins: one row each with its formats, printers, the
// program version it needs and its details; rows whose version need is not
// met are drawn in red. Import and build open the file dialog, delete
// removes the selected plug-in with its files.
VxDialog {
    id: panel
    objectName: "pluginPanel"
    title: qsTr("Plugins")
    closeName: "pluginCloseButton"
    // Over the window's other content as the menus' panels are, under the
    // menus and the lists that open from its own fields.
    parent: Overlay.overlay
    z: -1
    width: implicitWidth
    visible: PluginManager.pluginUiVisible
    onClosed: PluginManager.pluginUiVisible = false
    property int selectedRow: -1

    Text {
        objectName: "pluginTitleTips"
        visible: text !== ""
        text: PluginsModel.titleTips
        color: VxStyle.dimText
        font.pixelSize: VxStyle.fontPixels
    }
    Row {
        spacing: VxStyle.size("gap")
        Repeater {
            model: [qsTr("Name"), qsTr("Opens"), qsTr("Saves"), qsTr("Printers"), qsTr("Needs"), qsTr("Details")]
            delegate: Text {
                width: VxStyle.size("pluginCellWidth")
                text: modelData
                color: VxStyle.dimText
                font.pixelSize: VxStyle.fontPixels
            }
        }
    }
    ListView {
        id: rows
        objectName: "pluginList"
        Layout.preferredWidth: 6 * VxStyle.size("pluginCellPitch")
        Layout.preferredHeight: VxStyle.size("pluginGridHeight")
        clip: true
        model: PluginsModel
        delegate: Rectangle {
            objectName: "pluginRow"
            property int rowIndex: index
            width: rows.width
            height: VxStyle.size("rowHeight")
            color: index === panel.selectedRow ? VxStyle.panelEdge : "transparent"
            property bool usable: PluginsModel.isPluginValid(index)
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: VxStyle.size("gap")
                Repeater {
                    model: [name, inputSuffix, outputSuffix, bindingDevice, requiredVersion, detail]
                    delegate: Text {
                        width: VxStyle.size("pluginCellWidth")
                        elide: Text.ElideRight
                        text: modelData
                        color: usable ? VxStyle.text : VxStyle.error
                        font.pixelSize: VxStyle.fontPixels
                    }
                }
            }
            MouseArea { anchors.fill: parent; onClicked: panel.selectedRow = index }
        }
    }
    RowLayout {
        VxButton { objectName: "importPluginButton"; vertical: false; text: qsTr("Import Plugin"); onClicked: MyFileDialog.show("import_plugin") }
        VxButton { objectName: "buildPluginButton"; vertical: false; text: qsTr("Build Plugin"); onClicked: MyFileDialog.show("build_plugin") }
        VxButton {
            objectName: "deletePluginButton"
            vertical: false
            text: qsTr("Delete Plugin")
            enabled: panel.selectedRow >= 0 && panel.selectedRow < rows.count
            onClicked: {
                PluginsModel.deletePlugin(panel.selectedRow)
                panel.selectedRow = -1
            }
        }
    }
}
