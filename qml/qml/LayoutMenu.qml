import QtQuick 2.15
import QtQuick.Controls 2.15
import Vexil 1.0

// Arranging, fitting and cutting the models on the plate.
Menu {
    // The settings panel whose packer options the packing entries hand on.
    property LayoutSettingsPanel settings

    function packerParams() { return settings ? settings.packerParams : "0,0" }
    function arrange(method) { ToolsProxy.doOperation("autoLayout", "method", method) }

    MenuItem { objectName: "layoutAlongX"; text: qsTr("Arrange along X"); onTriggered: arrange("X-Side") }
    MenuItem { objectName: "layoutAlongY"; text: qsTr("Arrange along Y"); onTriggered: arrange("Y-Side") }
    MenuItem { objectName: "layoutCentered"; text: qsTr("Arrange around the centre"); onTriggered: arrange("Centered") }
    MenuSeparator {}
    // Both packers turn the models to fit them closer. Neither has an undo,
    // so neither leaves a step that Undo would silently spend.
    MenuItem {
        objectName: "layoutPackSelected"
        text: qsTr("Pack selected by outline")
        onTriggered: ToolsProxy.doOperation("autoLayout_pro", "params", packerParams(), false)
    }
    MenuItem {
        objectName: "layoutPackAll"
        text: qsTr("Pack all into one cluster")
        onTriggered: ToolsProxy.doOperation("autoLayoutPro", "params", packerParams(), false)
    }
    MenuItem {
        objectName: "layoutSettings"
        text: qsTr("Layout settings…")
        enabled: settings !== null
        onTriggered: settings.open()
    }
    MenuSeparator {}
    MenuItem { objectName: "layoutScaleToFit"; text: qsTr("Scale to fit the printer"); onTriggered: CurrentModelPara.scaleToFit() }
    MenuItem { objectName: "layoutPlaneCut"; text: qsTr("Plane cut…"); onTriggered: DialogManage.dialogCutVisible = true }
    MenuItem { objectName: "layoutSectionPreview"; text: qsTr("Section preview…"); onTriggered: SectionPreview.panelVisible = true }
    MenuSeparator {}
    MenuItem { objectName: "layoutDentalTools"; text: qsTr("Dental tools…"); onTriggered: DentalTools.panelVisible = true }
}
