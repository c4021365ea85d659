import QtQuick 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// The tools of the layer preview: zoom, the magnifying glass, and finding
// islands and deleting them on the shown layer or on every layer.
VxPanel {
    id: tools
    implicitWidth: column.implicitWidth + VxStyle.size("gapLarge")
    implicitHeight: column.implicitHeight + VxStyle.size("gapLarge")

    // Island edits are marked afresh each time the tools come up.
    onVisibleChanged: if (visible) PixelProcessSave.clear()

    ColumnLayout {
        id: column
        anchors { centerIn: parent }
        spacing: VxStyle.size("gapSmall")
        VxButton {
            objectName: "previewZoomIn"
            text: "+"
            tip: qsTr("Zoom in")
            onClicked: QmlSignalProxy.sendSenlargeSig()
        }
        VxButton {
            objectName: "previewZoomOut"
            text: "–"
            tip: qsTr("Zoom out")
            onClicked: QmlSignalProxy.sendShrinkSig()
        }
        VxButton {
            objectName: "previewMagnifier"
            text: qsTr("Lens")
            tip: qsTr("Magnifying glass (Esc closes it)")
            checkable: true
            checked: QmlSignalProxy.openMagnifyingGlass
            onClicked: QmlSignalProxy.openMagnifyingGlass = checked
        }
        VxButton {
            objectName: "detectIslands"
            text: qsTr("Find")
            tip: qsTr("Find islands: parts of a layer with nothing beneath them")
            onClicked: {
                DialogManage.islandInfoDialogVisible = true
                LonelyIslandTools.getModelLonelyIsland()
            }
        }
        VxButton {
            objectName: "deleteLayerIslands"
            text: qsTr("Delete (layer)")
            tip: qsTr("Delete the islands of this layer")
            onClicked: PixelProcessSave.askToEraseIslands(LonelyIslandTools.modelCurrentLayer)
        }
        VxButton {
            objectName: "deleteAllIslands"
            text: qsTr("Delete (all)")
            tip: qsTr("Delete the islands of every layer")
            onClicked: PixelProcessSave.askToEraseIslands(-1)
        }
    }
}
