import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// The mesh tools: the defect check with its findings, booleans between two
// listed models, splitting, normal reversal, face reduction, the surface
// blur's dialog, and the pick that extracts a connected part with a click
// in the view. Each button runs its named operation on the current or
// selected models; the work shows in the progress box.
VxDialog {
    id: panel
    objectName: "meshEditPanel"
    title: qsTr("Mesh tools")
    // Over the window's other content as the menus' panels are, under the
    // menus and the lists that open from its own fields.
    parent: Overlay.overlay
    z: -1
    visible: false
    width: implicitWidth
    onClosed: close()
    // Wide enough for the longest field label of this panel.
    readonly property real fieldLabelWidth: VxStyle.size("meshEditPanelLabelWidth")
    // The overlay on which the faces to select are outlined.
    property Item selectPainter

    function startSelection(shape) {
        if (!selectPainter)
            return
        // Faces of the current model, not whole models.
        QmlSignalProxy.selectModelOnly(false)
        selectPainter.doOperation("start", shape)
    }

    // The command containers' "Edit Mesh" opens and closes the panel
    // through its flag; the menu's open and the close button keep the flag
    // true to what is shown.
    Connections {
        target: DialogManage
        function onDialogEditMeshProVisible_Notify() {
            if (DialogManage.dialogEditMeshProVisible)
                panel.open()
            else
                panel.close()
        }
    }
    onVisibleChanged: {
        if (visible) {
            DialogManage.dialogEditMeshProVisible = true
            return
        }
        extractPick.checked = false
        DialogManage.dialogEditMeshProVisible = false
    }

    function runBool(kind) {
        ToolsProxy.doOperation("boolOperation", "",
                               [kind, greenIndex.value - 1, yellowIndex.value - 1,
                                keepSources.checked ? 1 : 0, keepPlace.checked ? 1 : 0].join(","))
    }

    VxLabel { text: qsTr("Model check") }
    VxButton {
        objectName: "repairCheckButton"
        vertical: false
        text: qsTr("Check model")
        onClicked: ToolsProxy.doOperation("modelRepair", "modelRepairInit", "")
    }
    Repeater {
        objectName: "repairFindings"
        model: RepairInfoModel
        delegate: Text {
            objectName: "repairBranch"
            text: model.name
            color: VxStyle.text
            font.pixelSize: VxStyle.fontPixels
            MouseArea { anchors.fill: parent; onClicked: RepairInfoModel.clickIndex(RepairInfoModel.index(index, 0)) }
        }
    }

    VxLabel { text: qsTr("Boolean (list positions)") }
    RowLayout {
        Text { text: qsTr("Green"); color: VxStyle.dimText; font.pixelSize: VxStyle.fontPixels }
        SpinBox { id: greenIndex; objectName: "greenIndex"; from: 1; to: 999; value: 1 }
        Text { text: qsTr("Yellow"); color: VxStyle.dimText; font.pixelSize: VxStyle.fontPixels }
        SpinBox { id: yellowIndex; objectName: "yellowIndex"; from: 1; to: 999; value: 2 }
    }
    RowLayout {
        VxCheckBox { id: keepSources; objectName: "keepSources"; text: qsTr("Keep original model") }
        VxCheckBox { id: keepPlace; objectName: "keepPlace"; text: qsTr("Keep result position"); checked: true }
    }
    GridLayout {
        columns: 2
        VxButton { objectName: "boolUnion"; vertical: false; text: qsTr("Green + Yellow"); onClicked: panel.runBool(0) }
        VxButton { objectName: "boolSubtract"; vertical: false; text: qsTr("Green - Yellow"); onClicked: panel.runBool(1) }
        VxButton { objectName: "boolSubtractBack"; vertical: false; text: qsTr("Yellow - Green"); onClicked: panel.runBool(2) }
        VxButton { objectName: "boolIntersect"; vertical: false; text: qsTr("Green & Yellow"); onClicked: panel.runBool(3) }
    }

    VxLabel { text: qsTr("Split Model") }
    RowLayout {
        VxButton { objectName: "splitEdges"; vertical: false; text: qsTr("By shared edges")
            onClicked: ToolsProxy.doOperation("splitModel", "", "0," + (keepSplitSource.checked ? 1 : 0)) }
        VxButton { objectName: "splitGrid"; vertical: false; text: qsTr("By nearness")
            onClicked: ToolsProxy.doOperation("splitModel", "", "1," + (keepSplitSource.checked ? 1 : 0)) }
    }
    RowLayout {
        VxCheckBox { id: keepSplitSource; text: qsTr("Keep original model") }
        VxCheckBox {
            id: extractPick
            objectName: "extractPick"
            text: qsTr("Click a part to extract it")
            onCheckedChanged: ToolsProxy.doOperation("extractConnTris", "pick", checked ? "1" : "0")
        }
    }

    RowLayout {
        VxButton { objectName: "invertNormal"; vertical: false; text: qsTr("Invert Normal")
            onClicked: ToolsProxy.doOperation("reverseNormal", "", "") }
        // The reduction merges at its own fixed distances: the number it
        // is sent is not read, so the user is not asked for one.
        VxButton { objectName: "reduceFaces"; vertical: false; text: qsTr("Reduce faces")
            onClicked: DialogManage.applySimplifyMesh(0) }
    }

    // The faces the two tools below work on are outlined over the view.
    RowLayout {
        VxLabel { text: qsTr("Selected faces") }
        VxButton { objectName: "selectByRect"; vertical: false; text: qsTr("Rectangle"); onClicked: panel.startSelection("selectByRect") }
        VxButton { objectName: "selectByPolygon"; vertical: false; text: qsTr("Polygon"); onClicked: panel.startSelection("selectByPolygon") }
        VxButton { objectName: "selectByCurve"; vertical: false; text: qsTr("Lasso"); onClicked: panel.startSelection("selectByCurve") }
        VxButton { objectName: "selectByBrush"; vertical: false; text: qsTr("Brush"); onClicked: panel.startSelection("selectByBrush") }
        VxButton { objectName: "selectByLine"; vertical: false; text: qsTr("Line"); onClicked: panel.startSelection("selectByLine") }
        VxButton { objectName: "selectByStraightLine"; vertical: false; text: qsTr("Straight"); tip: qsTr("Straight line"); onClicked: panel.startSelection("selectByStraightLine") }
    }
    VxField { id: refineLength; labelWidth: panel.fieldLabelWidth; label: qsTr("Edge"); unit: "mm"; value: 0.5; from: 0.01; to: 100
        onCommitted: refineLength.value = value }
    VxButton { objectName: "refineSelection"; vertical: false; text: qsTr("Refine selection")
        onClicked: DialogManage.applyRefineMesh(refineLength.value) }
    VxField { id: cutDepth; labelWidth: panel.fieldLabelWidth; label: qsTr("Depth"); unit: "mm"; value: 2; from: 0.01; to: 1000
        onCommitted: cutDepth.value = value }
    VxButton { objectName: "cutOutSelection"; vertical: false; text: qsTr("Cut out selection")
        onClicked: DialogManage.applyExtractMesh(cutDepth.value, false, false) }

    VxButton { objectName: "surfaceBlur"; vertical: false; text: qsTr("Surface Blur…")
        onClicked: DialogManage.dialogSurfaceBlurVisible = true }
}
