import QtQuick 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// What the previewed print takes: time, layers, resin, and the main
// exposure values.
VxPanel {
    id: panel
    property var painter
    implicitHeight: grid.implicitHeight + 24 * T_r

    GridLayout {
        id: grid
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 * T_r }
        columns: 2
        columnSpacing: 10 * T_r
        rowSpacing: 6 * T_r

        VxLabel { text: qsTr("Print summary"); font.bold: true; Layout.columnSpan: 2 }
        VxLabel { text: qsTr("Printer"); color: VxStyle.dimText }
        VxLabel { text: painter ? painter.machineName : ""; Layout.fillWidth: true }
        VxLabel { text: qsTr("Print time"); color: VxStyle.dimText }
        VxLabel { objectName: "printTime"; text: painter ? painter.time : "" }
        VxLabel { text: qsTr("Layers"); color: VxStyle.dimText }
        VxLabel { text: painter ? painter.totalLayer : "" }
        VxLabel { text: qsTr("Layer height"); color: VxStyle.dimText }
        VxLabel { text: painter ? painter.layerHeight + " mm" : "" }
        VxLabel { text: qsTr("Resin"); color: VxStyle.dimText; visible: painter && painter.bVolumeValid }
        VxLabel {
            visible: painter && painter.bVolumeValid
            text: painter ? Number(painter.volume).toFixed(2) + " ml, " + Number(painter.weight).toFixed(2) + " g" : ""
        }
        VxLabel { text: qsTr("Cost"); color: VxStyle.dimText; visible: painter && painter.bVolumeValid }
        VxLabel { visible: painter && painter.bVolumeValid; text: painter ? painter.price : "" }
        VxLabel { text: qsTr("Exposure"); color: VxStyle.dimText }
        VxLabel { text: painter ? painter.normalExposureTime + " s" : "" }
        VxLabel { text: qsTr("Bottom exposure"); color: VxStyle.dimText }
        VxLabel { text: painter ? painter.bottomLayerExposureTime + " s × " + painter.bottomLayerCount : "" }
    }
}
