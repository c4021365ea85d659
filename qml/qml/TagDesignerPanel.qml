import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// The tag designer: draw shapes on the picture layers, then apply them so a
// click on a model presses the design on as a raised or engraved tag.
Popup {
    id: panel
    objectName: "tagDesignerPanel"
    padding: 10 * T_r
    closePolicy: Popup.CloseOnEscape
    onOpened: DialogManage.dialogAddTagVisible = true
    onClosed: DialogManage.dialogAddTagVisible = false

    background: Rectangle { color: VxStyle.panel; border.color: VxStyle.panelEdge; radius: 4 * T_r }

    contentItem: ColumnLayout {
        spacing: 8 * T_r

        RowLayout {
            VxLabel { text: qsTr("Tag designer"); Layout.fillWidth: true }
            VxButton { vertical: false; text: "✕"; onClicked: panel.close() }
        }

        RowLayout {
            spacing: 4 * T_r
            VxButton {
                objectName: "designerTool_select"
                vertical: false
                text: qsTr("Select")
                onClicked: PictureLayerListModel.switchDrawTool("select")
            }
            VxButton {
                objectName: "designerTool_rectangle"
                vertical: false
                text: qsTr("Rectangle")
                onClicked: { PictureLayerListModel.switchDrawTool("draw_shape"); PictureLayerListModel.switchDrawType("rectangle") }
            }
            VxButton {
                objectName: "designerTool_ellipse"
                vertical: false
                text: qsTr("Ellipse")
                onClicked: { PictureLayerListModel.switchDrawTool("draw_shape"); PictureLayerListModel.switchDrawType("ellipse") }
            }
            VxButton {
                objectName: "designerTool_line"
                vertical: false
                text: qsTr("Line")
                onClicked: { PictureLayerListModel.switchDrawTool("draw_shape"); PictureLayerListModel.switchDrawType("line") }
            }
            VxButton {
                objectName: "designerTool_polygon"
                vertical: false
                text: qsTr("Polygon")
                onClicked: { PictureLayerListModel.switchDrawTool("draw_shape"); PictureLayerListModel.switchDrawType("polygon") }
            }
            VxButton {
                objectName: "designerPicture"
                vertical: false
                text: qsTr("Picture…")
                onClicked: MyFileDialog.show("load_image")
            }
            VxButton {
                objectName: "designerTool_text"
                vertical: false
                text: qsTr("Text")
                onClicked: PictureLayerListModel.switchDrawTool("text")
            }
            TextField {
                id: tagText
                objectName: "designerText"
                Layout.preferredWidth: 90 * T_r
                placeholderText: qsTr("Text")
            }
            VxButton {
                objectName: "designerPlaceText"
                vertical: false
                text: qsTr("Place")
                enabled: tagText.text.length > 0
                onClicked: PictureLayerListModel.drawText(tagText.text)
            }
            VxButton {
                objectName: "designerRaised"
                vertical: false
                checkable: true
                checked: DialogManage.addTagConvexFlag
                text: checked ? qsTr("Raised") : qsTr("Engraved")
                onToggled: DialogManage.addTagConvexFlag = checked
            }
            VxButton {
                objectName: "designerClear"
                vertical: false
                text: qsTr("Clear layer")
                onClicked: canvas.allCleanFunction()
            }
            VxButton {
                objectName: "designerApply"
                vertical: false
                accent: true
                text: qsTr("Apply")
                onClicked: canvas.applyAllLayer()
            }
        }

        PictureLayerPainter {
            id: canvas
            objectName: "designerCanvas"
            Layout.preferredWidth: 640 * T_r
            Layout.preferredHeight: 400 * T_r
            clip: true

            // Where the cursor stands, marked on the two rulers.
            Rectangle { x: canvas.xScaleplateTipX - 1; y: 0; width: 2; height: 15; color: VxStyle.accent }
            Rectangle { x: 0; y: canvas.yScaleplateTipY - 1; width: 15; height: 2; color: VxStyle.accent }
        }

        VxLabel {
            objectName: "designerCursorInfo"
            text: PictureLayerListModel.currCursorPosInfo
        }
    }
}
