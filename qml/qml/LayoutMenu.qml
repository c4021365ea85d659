import QtQuick 2.15
import QtQuick.Controls 2.15
import Vexil 1.0
import "../component"

// Arranging, fitting and cutting the models on the plate.
VxMenu {
    // The settings panel whose packer options the packing entries hand on.
    property LayoutSettingsPanel settings

    function packerParams() { return settings ? settings.packerParams : "0,0" }
    function arrange(method) { ToolsProxy.doOperation("autoLayout", "method", method) }

    VxMenuItem { objectName: "layoutAlongX"; text: qsTr("Arrange along X"); onTriggered: arrange("X-Side") }
    VxMenuItem { objectName: "layoutAlongY"; text: qsTr("Arrange along Y"); onTriggered: arrange("Y-Side") }
    VxMenuItem { objectName: "layoutCentered"; text: qsTr("Arrange around the centre"); onTriggered: arrange("Centered") }
    MenuSeparator {}
    // Both packers turn the models to fit them closer. Neither has an undo,
    // so neither leaves a step that Undo would silently spend.
    VxMenuItem {
        objectName: "layoutPackSelected"
        text: qsTr("Pack selected by outline")
        onTriggered: ToolsProxy.doOperation("autoLayout_pro", "params", packerParams(), false)
    }
    VxMenuItem {
        objectName: "layoutPackAll"
        text: qsTr("Pack all into one cluster")
        onTriggered: ToolsProxy.doOperation("autoLayoutPro", "params", packerParams(), false)
    }
    VxMenuItem {
        objectName: "layoutSettings"
        text: qsTr("Layout settings…")
        enabled: settings !== null
        onTriggered: settings.open()
    }
    MenuSeparator {}
    VxMenuItem { objectName: "layoutScaleToFit"; text: qsTr("Scale to fit the printer"); onTriggered: CurrentModelPara.scaleToFit() }
    VxMenuItem { objectName: "layoutPlaneCut"; text: qsTr("Plane cut…"); onTriggered: DialogManage.dialogCutVisible = true }
    VxMenuItem { objectName: "layoutSectionPreview"; text: qsTr("Section preview…"); onTriggered: SectionPreview.panelVisible = true }
    MenuSeparator {}
    VxMenuItem { objectName: "layoutDentalTools"; text: qsTr("Dental tools…"); onTriggered: DentalTools.panelVisible = true }
}
