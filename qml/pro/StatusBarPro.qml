import QtQuick 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// The status bar: the plate's figures on the left, the printer on the right.
Rectangle {
    id: bar
    color: VxStyle.bar
    height: VxStyle.size("statusBarHeight")
    // The layer preview's painter while the preview is shown: its print
    // summary's resin figure is the one the bar shows then.
    property var printPreview: null
    readonly property bool showsPrint: printPreview !== null && printPreview.bVolumeValid

    // 1206528 as "1,206,528": whole, grouped by thousands.
    function wholeNumber(n) {
        const digits = Number(n).toFixed(0)
        let grouped = ""
        for (let i = 0; i < digits.length; ++i) {
            if (i > 0 && (digits.length - i) % 3 === 0)
                grouped += ","
            grouped += digits[i]
        }
        return grouped
    }

    RowLayout {
        anchors { fill: parent; leftMargin: VxStyle.size("gapWide"); rightMargin: VxStyle.size("gapWide") }
        spacing: VxStyle.size("statusBarSpacing")
        VxLabel {
            id: modelCount
            objectName: "modelCount"
            VxRowCount { id: plateModels; model: LoadedFileListModel }
            text: qsTr("Models: %1").arg(plateModels.count)
            color: VxStyle.dimText
        }
        // Operations, their undo and redo change meshes and supports
        // without changing the model count.
        Connections {
            target: ToolsProxy
            function onDoOperationSig() { QmlSignalProxy.qmlStatusBarAllChange() }
        }
        VxLabel {
            objectName: "triangleCount"
            text: qsTr("Triangles: %1").arg(bar.wholeNumber(QmlSignalProxy.surfaceCount))
            color: VxStyle.dimText
        }
        VxLabel {
            objectName: "modelVolume"
            // Models and supports, as the cost counts them; no figure while
            // the scene's is being measured.
            text: bar.showsPrint ? qsTr("Volume: %1 ml").arg(Number(bar.printPreview.volume).toFixed(2))
                  : QmlSignalProxy.volumeMeasuring ? qsTr("Volume: …")
                  : qsTr("Volume: %1 ml").arg(((QmlSignalProxy.modelVolume + QmlSignalProxy.supportVolume) / 1000).toFixed(2))
            color: VxStyle.dimText
        }
        VxLabel {
            objectName: "modelCost"
            // In the print summary's currency ("$/kg" gives "$").
            text: qsTr("Cost: %1").arg(QmlSignalProxy.price.toFixed(2) + String(CurrentMachinePara.resinUnit || "").split("/")[0])
            color: VxStyle.dimText
        }
        Item { Layout.fillWidth: true }
        VxLabel {
            text: MachineListModel.currentMachineName
            color: VxStyle.dimText
        }
    }
}
