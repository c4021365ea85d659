import QtQuick 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// What the previewed print takes: time, layers, resin, and the main
// exposure values; the parameter editor below changes the values the time
// is estimated from.
VxPanel {
    id: panel
    property var painter
    implicitHeight: grid.implicitHeight + 2 * VxStyle.size("gapLarge")

    GridLayout {
        id: grid
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: VxStyle.size("gapLarge") }
        columns: 2
        columnSpacing: VxStyle.size("gapWide")
        rowSpacing: VxStyle.size("gap")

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
        VxLabel { objectName: "summaryPrice"; visible: painter && painter.bVolumeValid; text: painter ? painter.price : "" }
        VxLabel { text: qsTr("Exposure"); color: VxStyle.dimText }
        VxLabel { text: painter ? painter.normalExposureTime + " s" : "" }
        VxLabel { text: qsTr("Bottom exposure"); color: VxStyle.dimText }
        VxLabel { text: painter ? painter.bottomLayerExposureTime + " s × " + painter.bottomLayerCount : "" }

        VxButton {
            id: editToggle
            objectName: "summaryEditButton"
            Layout.columnSpan: 2
            vertical: false
            checkable: true
            text: checked ? qsTr("Hide parameters") : qsTr("Edit parameters")
        }
        Repeater {
            model: editToggle.checked ? editable : []
            delegate: RowLayout {
                Layout.columnSpan: 2
                Layout.fillWidth: true
                VxLabel { text: modelData.label; color: VxStyle.dimText; Layout.preferredWidth: VxStyle.size("printSummaryPanelLabelWidth") }
                VxField {
                    objectName: "summaryField_" + modelData.key
                    Layout.fillWidth: true
                    unit: modelData.unit
                    decimals: modelData.decimals
                    from: 0
                    value: panel.painter ? Number(panel.painter[modelData.key]) : 0
                    onCommitted: panel.painter[modelData.key] = modelData.decimals === 0 ? Math.round(value)
                                                                                          : String(value)
                }
            }
        }
    }

    readonly property var editable: [
        { key: "normalExposureTime", label: qsTr("Exposure"), unit: "s", decimals: 2 },
        { key: "bottomLayerExposureTime", label: qsTr("Bottom exp."), unit: "s", decimals: 2 },
        { key: "bottomLayerCount", label: qsTr("Bottom layers"), unit: "", decimals: 0 },
        { key: "normalLayerLiftHeight", label: qsTr("Lift"), unit: "mm", decimals: 2 },
        { key: "normalLayerLiftSpeed", label: qsTr("Lift speed"), unit: "mm/min", decimals: 1 },
        { key: "normalLayerDropSpeed", label: qsTr("Retract speed"), unit: "mm/min", decimals: 1 }
    ]
}
