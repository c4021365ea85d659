import QtQuick 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// The status bar: the plate's figures on the left, the printer on the right.
Rectangle {
    color: VxStyle.bar
    height: 24 * T_r

    RowLayout {
        anchors { fill: parent; leftMargin: 10 * T_r; rightMargin: 10 * T_r }
        spacing: 18 * T_r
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
            text: qsTr("Triangles: %1").arg(QmlSignalProxy.surfaceCount)
            color: VxStyle.dimText
        }
        VxLabel {
            objectName: "modelVolume"
            text: qsTr("Volume: %1 ml").arg((QmlSignalProxy.modelVolume / 1000).toFixed(2))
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
