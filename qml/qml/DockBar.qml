import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// The main tool strip: files, the placement tools, undo, the printer and the
// slice button.
Rectangle {
    id: dock
    color: VxStyle.bar
    implicitHeight: VxStyle.size("dockBarHeight")
    VxRowCount { id: plateModels; model: LoadedFileListModel }

    // The placement tool whose panel is open, "" for none.
    function openTool(panel, tool) {
        const open = CurrentModelPara.isToolVisible(panel)
        CurrentModelPara.setToolVisible(open ? "none" : panel)
        if (tool !== "")
            ToolsProxy.setToolsActive(tool, !open)
    }

    RowLayout {
        anchors { fill: parent; leftMargin: VxStyle.size("gapMedium"); rightMargin: VxStyle.size("gapMedium") }
        spacing: VxStyle.size("gapSmall")

        VxButton {
            objectName: "openButton"
            text: qsTr("Open")
            iconSource: "qrc:/images/icons/open.svg"
            tip: qsTr("Open models, projects or slice files")
            onClicked: MyFileDialog.show("load_mesh")
        }
        VxButton {
            text: qsTr("Save")
            iconSource: "qrc:/images/icons/save.svg"
            tip: qsTr("Save the plate as a project")
            onClicked: MyFileDialog.show("save_proj")
        }
        ToolSeparator {}
        VxButton {
            objectName: "moveButton"
            text: qsTr("Move")
            iconSource: "qrc:/images/icons/move.svg"
            checked: CurrentModelPara.transformUiVisible
            onClicked: dock.openTool("transform", "transform")
        }
        VxButton {
            objectName: "rotateButton"
            text: qsTr("Rotate")
            iconSource: "qrc:/images/icons/rotate.svg"
            checked: CurrentModelPara.rotateUiVisible
            onClicked: dock.openTool("rotate", "rotate")
        }
        VxButton {
            objectName: "scaleButton"
            text: qsTr("Scale")
            iconSource: "qrc:/images/icons/scale.svg"
            checked: CurrentModelPara.scaleUiVisible
            onClicked: dock.openTool("scale", "scale")
        }
        VxButton {
            objectName: "mirrorButton"
            text: qsTr("Mirror")
            iconSource: "qrc:/images/icons/mirror.svg"
            checked: CurrentModelPara.mirrorUiVisible
            onClicked: dock.openTool("mirror", "")
        }
        VxButton {
            objectName: "hollowButton"
            text: qsTr("Hollow")
            iconSource: "qrc:/images/icons/hollow.svg"
            tip: qsTr("Hollow the selected models to a shell")
            checked: DialogManage.dialogHollowProVisible
            onClicked: IconContainerManage.doOperation("Prepare", "hollow")
        }
        VxButton {
            objectName: "digHoleButton"
            text: qsTr("Dig Hole")
            iconSource: "qrc:/images/icons/drill.svg"
            tip: qsTr("Drill drain holes through a hollowed model")
            checked: DialogManage.dialogDigHoleProVisible
            onClicked: DialogManage.dialogDigHoleProVisible = !DialogManage.dialogDigHoleProVisible
        }
        ToolSeparator {}
        VxButton {
            text: qsTr("Undo")
            iconSource: "qrc:/images/icons/undo.svg"
            onClicked: ToolsProxy.undoOperation()
        }
        VxButton {
            objectName: "redoButton"
            text: qsTr("Redo")
            iconSource: "qrc:/images/icons/redo.svg"
            onClicked: ToolsProxy.redoOperation()
        }
        VxButton {
            text: qsTr("Delete")
            iconSource: "qrc:/images/icons/delete.svg"
            tip: qsTr("Remove the selected models")
            onClicked: LoadedFileListModel.deleteSelectedModel()
        }

        Item { Layout.fillWidth: true }

        PrinterSelector {}

        VxButton {
            objectName: "sliceButton"
            accent: true
            vertical: false
            text: qsTr("Slice")
            iconSource: "qrc:/images/icons/slice.svg"
            implicitWidth: VxStyle.size("dockButtonWidth")
            implicitHeight: VxStyle.size("dockButtonHeight")
            enabled: !WindowOpPara.isSlicerFlag && plateModels.count > 0
            tip: qsTr("Slice the plate for the chosen printer")
            onClicked: Slice.startSlice()
        }
    }
}
