import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// The slice preview: one layer at a time, the slider that picks it, and the
// summary of the print.
Rectangle {
    id: area
    color: VxStyle.previewBackground
    readonly property alias painter: painter

    PreviewPaiter {
        id: painter
        objectName: "layerPreview"
        anchors { left: tools.right; right: layerBar.left; top: parent.top; bottom: parent.bottom; margins: VxStyle.size("gapWide") }
        onWidthChanged: updateSize(width, height)
        onHeightChanged: updateSize(width, height)
    }

    PreviewTools {
        id: tools
        anchors { left: summary.right; top: parent.top; margins: VxStyle.size("gapWide") }
        visible: area.visible
    }

    IslandPanel {
        objectName: "islandPanel"
        anchors { right: layerBar.left; top: parent.top; margins: VxStyle.size("gapWide") }
        width: VxStyle.size("printSummaryWidth")
        visible: area.visible && DialogManage.islandInfoDialogVisible
    }

    PrintSummaryPanel {
        id: summary
        anchors { left: parent.left; top: parent.top; margins: VxStyle.size("gapWide") }
        width: VxStyle.size("previewToolsWidth")
        painter: painter
    }

    ColumnLayout {
        id: layerBar
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom; margins: VxStyle.size("gapWide") }
        // As wide as its longest text, so that no number is cut.
        width: Math.max(VxStyle.size("layerBarMinWidth"), counter.implicitWidth, layerHeightText.implicitWidth)
        spacing: VxStyle.size("gap")
        VxLabel {
            id: counter
            objectName: "layerCounter"
            Layout.alignment: Qt.AlignHCenter
            text: layers.shownLayer + " / " + layers.layerCount
        }
        VxLabel {
            id: layerHeightText
            objectName: "layerHeightText"
            Layout.alignment: Qt.AlignHCenter
            color: VxStyle.dimText
            text: (layers.shownLayer * Number(painter.layerHeight)).toFixed(3) + " mm"
        }
        Slider {
            id: layers
            objectName: "layerSlider"
            Layout.fillHeight: true
            Layout.alignment: Qt.AlignHCenter
            orientation: Qt.Vertical
            property int layerCount: 1
            readonly property int shownLayer: Math.round(value)
            from: 1
            to: layerCount
            value: 1
            stepSize: 1
            snapMode: Slider.SnapAlways
            onMoved: QmlSignalProxy.jumpLayer(shownLayer)
        }
    }

    // Jumps from elsewhere (an island clicked in the list) move the slider too.
    Connections {
        target: LonelyIslandTools
        function onModelCurrentLayer_Notify() {
            if (!layers.pressed)
                layers.value = LonelyIslandTools.modelCurrentLayer + 1
        }
    }

    // Entering the preview shows the top layer.
    onVisibleChanged: {
        // The island list belongs to this preview's layers.
        if (!visible) {
            DialogManage.islandInfoDialogVisible = false
            return
        }
        layers.layerCount = Math.max(QmlSignalProxy.getModelTotalLayer(), 1)
        layers.value = layers.layerCount
        QmlSignalProxy.jumpLayer(layers.layerCount)
    }
}
