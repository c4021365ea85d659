import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQml.Models 2.15
import Vexil 1.0
import "../component"

// What the island detection found in the previewed layers: one entry per
// layer with islands, one row per island. Clicking an island shows its layer
// zoomed onto it; clicking it again shows the whole layer.
VxPanel {
    id: panel
    implicitHeight: column.implicitHeight + 2 * VxStyle.size("gapWide")

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: VxStyle.size("gapWide") }
        spacing: VxStyle.size("gap")

        RowLayout {
            Layout.fillWidth: true
            VxLabel { text: qsTr("Islands"); font.bold: true; Layout.fillWidth: true }
            VxButton {
                objectName: "islandPanelClose"
                text: "×"
                tip: qsTr("Close")
                onClicked: DialogManage.islandInfoDialogVisible = false
            }
        }
        VxLabel {
            objectName: "islandStatus"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: VxStyle.dimText
            text: LonelyIsland.isRuning ? qsTr("Detecting islands…")
                                        : islandLayers.count === 0 ? qsTr("No islands found")
                                        : islandLayers.count === 1 ? qsTr("1 layer with islands")
                                        : qsTr("%1 layers with islands").arg(islandLayers.count)
        }
        RowLayout {
            Layout.fillWidth: true
            VxButton {
                objectName: "islandDetectAgain"
                vertical: false
                text: qsTr("Detect again")
                enabled: !LonelyIsland.isRuning
                onClicked: LonelyIslandTools.getModelLonelyIsland()
            }
            VxButton {
                objectName: "islandShowOverlay"
                vertical: false
                checkable: true
                checked: LonelyIslandTools.isShowLonelyIsland
                text: qsTr("Mark in red")
                onClicked: {
                    LonelyIslandTools.isShowLonelyIsland = checked
                    // The marks are drawn when the layer is drawn: draw it again.
                    LonelyIslandTools.emitCurrentChange()
                }
            }
        }

        ListView {
            id: islandLayers
            objectName: "islandTree"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, VxStyle.size("islandListMaxHeight"))
            clip: true
            spacing: VxStyle.size("gapTiny")
            ScrollBar.vertical: ScrollBar {}
            model: DelegateModel {
                id: layerNodes
                model: SpecificIslandInfoListModel
                delegate: Column {
                    id: layerNode
                    width: islandLayers.width
                    property bool expanded: true
                    property var islands: DelegateModel {
                        id: islandNodes
                        model: SpecificIslandInfoListModel
                        rootIndex: layerNodes.modelIndex(index)
                        delegate: VxButton {
                            objectName: "islandRow_" + islandInfo
                            width: layerNode.width
                            vertical: false
                            alignment: Qt.AlignLeft
                            text: islandInfo
                            onClicked: SpecificIslandInfoListModel.setCurrSelectIndex(
                                           SpecificIslandInfoListModel.getIndex(islandNodes.modelIndex(index)))
                        }
                    }
                    VxButton {
                        objectName: "islandLayer_" + islandInfo
                        width: layerNode.width
                        vertical: false
                        alignment: Qt.AlignLeft
                        text: (layerNode.expanded ? "▾ " : "▸ ") + qsTr("Layer %1").arg(islandInfo)
                        onClicked: layerNode.expanded = !layerNode.expanded
                    }
                    Repeater {
                        model: layerNode.expanded ? layerNode.islands : null
                    }
                }
            }
        }
    }
}
