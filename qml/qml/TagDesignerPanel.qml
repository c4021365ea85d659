import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
// After QtQuick, so that Binding has its restoreMode.
import QtQml 2.15
import Vexil 1.0
import "../component"

// The tag designer: draw shapes on the picture layers, then apply them so a
// click on a model presses the design on as a raised or engraved tag.
VxDialog {
    id: panel
    objectName: "tagDesignerPanel"
    title: qsTr("Tag designer")
    closeName: "tagDesignerClose"
    // Over the window's other content as the menus' panels are, under the
    // menus and the lists that open from its own fields.
    parent: Overlay.overlay
    z: -1
    width: implicitWidth
    visible: false
    onClosed: close()
    onVisibleChanged: DialogManage.dialogAddTagVisible = visible


    RowLayout {
        spacing: VxStyle.size("gapSmall")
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
        VxTextField {
            id: tagText
            objectName: "designerText"
            Layout.preferredWidth: VxStyle.size("tagFieldWidth")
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
        VxCheckBox {
            objectName: "designerOnPlate"
            text: qsTr("On the plate")
            checked: PictureLayerListModel.isGenerateModelInPlatform
            onToggled: PictureLayerListModel.isGenerateModelInPlatform = checked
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

    // The layers, stacked into the tag: pick, add, hide or delete one, and
    // say where it sits and how high it rises.
    RowLayout {
        spacing: VxStyle.size("gapSmall")
        VxLabel { text: qsTr("Layer") }
        VxComboBox {
            id: layerChoice
            objectName: "designerLayer"
            Layout.preferredWidth: VxStyle.size("tagWideFieldWidth")
            model: PictureLayerListModel
            textRole: "name"
            currentIndex: PictureLayerListModel.currentLayerIndex
            onActivated: PictureLayerListModel.set_currentLayerIndex(index)
            // A choice made here replaces the binding; follow the model on.
            Connections {
                target: PictureLayerListModel
                function onCurrentLayerIndex_Notify() { layerChoice.currentIndex = PictureLayerListModel.currentLayerIndex }
                function onModelReset() { layerChoice.currentIndex = PictureLayerListModel.currentLayerIndex }
            }
        }
        VxTextField {
            objectName: "designerLayerName"
            Layout.preferredWidth: VxStyle.size("tagFieldWidth")
            enabled: layerChoice.count > 0
            placeholderText: qsTr("Name")
            onAccepted: { PictureLayerListModel.setLayerName(PictureLayerListModel.currentLayerIndex, text); clear() }
        }
        VxButton {
            objectName: "designerAddLayer"
            vertical: false
            text: qsTr("Add layer")
            onClicked: PictureLayerListModel.addNewLayer()
        }
        VxButton {
            objectName: "designerDeleteLayer"
            vertical: false
            text: qsTr("Delete layer")
            enabled: layerChoice.count > 0
            onClicked: PictureLayerListModel.deleteCurrLayer()
        }
        VxCheckBox {
            id: layerShown
            objectName: "designerLayerShown"
            text: qsTr("Shown")
            enabled: layerChoice.count > 0
            checked: true
            onToggled: PictureLayerListModel.setLayerVisible(PictureLayerListModel.currentLayerIndex, checked)
            // Each layer shows its own state when it becomes current.
            Connections {
                target: PictureLayerListModel
                function onCurrentLayerIndex_Notify() {
                    layerShown.checked = layerChoice.count === 0 || layerChoice.model.data(
                                layerChoice.model.index(PictureLayerListModel.currentLayerIndex, 0), 258) !== false
                }
            }
        }
        VxField {
            objectName: "designerLayerZ"
            label: qsTr("Z")
            unit: "mm"
            value: PictureLayerListModel.layerZ
            onCommitted: PictureLayerListModel.layerZ = value
        }
        VxField {
            objectName: "designerLayerHeight"
            label: qsTr("Height")
            labelWidth: VxStyle.size("tagSizeLabelWidth")
            unit: "mm"
            value: PictureLayerListModel.layerHeight
            onCommitted: PictureLayerListModel.layerHeight = value
        }
    }

    // A picture waiting to be placed: how high it lands on the plate and
    // which grey level its outline follows.
    RowLayout {
        spacing: VxStyle.size("gapSmall")
        visible: PictureLayerListModel.importImageBase !== ""
        VxLabel { text: qsTr("Picture") }
        VxField {
            objectName: "designerPictureHeight"
            label: qsTr("Height")
            labelWidth: VxStyle.size("tagSizeLabelWidth")
            unit: "mm"
            from: 1
            to: 1000
            value: PictureLayerListModel.imageConvertHeight
            onCommitted: PictureLayerListModel.imageConvertHeight = value
        }
        VxField {
            objectName: "designerPictureThreshold"
            label: qsTr("Level")
            labelWidth: VxStyle.size("tagDesignerPanelLabelWidth")
            decimals: 0
            from: 0
            to: 255
            value: PictureLayerListModel.imageConvertThreshold
            onCommitted: PictureLayerListModel.imageConvertThreshold = value
        }
    }

    // The selection: its size, mirroring, and outlines built from its paths.
    RowLayout {
        spacing: VxStyle.size("gapSmall")
        VxField {
            objectName: "designerSizeX"
            label: qsTr("W")
            unit: "mm"
            value: PictureLayerListModel.itemSizeX_mm
            onCommitted: { PictureLayerListModel.updateSelectionGeometry(); PictureLayerListModel.setItemSizeX_mm(value) }
        }
        VxField {
            objectName: "designerSizeY"
            label: qsTr("H")
            unit: "mm"
            value: PictureLayerListModel.itemSizeY_mm
            onCommitted: { PictureLayerListModel.updateSelectionGeometry(); PictureLayerListModel.setItemSizeY_mm(value) }
        }
        VxButton {
            objectName: "designerMirrorX"
            vertical: false
            text: qsTr("Mirror X")
            onClicked: { PictureLayerListModel.updateSelectionGeometry(); PictureLayerListModel.setItemMirrorX() }
        }
        VxButton {
            objectName: "designerMirrorY"
            vertical: false
            text: qsTr("Mirror Y")
            onClicked: { PictureLayerListModel.updateSelectionGeometry(); PictureLayerListModel.setItemMirrorY() }
        }
        VxButton {
            objectName: "designerHull"
            vertical: false
            text: qsTr("Hull")
            onClicked: PictureLayerListModel.genItemConvexHull()
        }
        VxField {
            id: offsetField
            objectName: "designerOffsetValue"
            label: qsTr("Offset")
            labelWidth: VxStyle.size("tagDesignerPanelLabelWidth")
            unit: "mm"
            value: 1
            onCommitted: offsetField.value = value
        }
        VxButton {
            objectName: "designerOffset"
            vertical: false
            text: qsTr("Outline")
            onClicked: PictureLayerListModel.setItemOffset(offsetField.value)
        }
    }

    // Conversions of the selected pictures and texts; each is offered only
    // while the selection holds something it acts on.
    RowLayout {
        spacing: VxStyle.size("gapSmall")
        VxField {
            id: greyField
            objectName: "designerGreyLevel"
            enabled: canvas.canConvertPictures
            label: qsTr("Level")
            labelWidth: VxStyle.size("tagDesignerPanelLabelWidth")
            decimals: 0
            from: 0
            to: 255
            value: 127
            onCommitted: greyField.value = value
        }
        VxButton {
            objectName: "designerToGrey"
            vertical: false
            enabled: canvas.canConvertPictures
            tip: qsTr("A black and white copy of the selected pictures")
            text: qsTr("Black and white")
            onClicked: PictureLayerListModel.currImageToGrey(greyField.value)
        }
        VxField {
            id: blurField
            objectName: "designerBlurSize"
            enabled: canvas.canConvertPictures
            label: qsTr("Blur")
            labelWidth: VxStyle.size("tagDesignerPanelLabelWidth")
            decimals: 0
            from: 1
            to: 99
            value: 3
            onCommitted: blurField.value = value
        }
        VxButton {
            objectName: "designerToBlurred"
            vertical: false
            enabled: canvas.canConvertPictures
            tip: qsTr("A blurred grey copy of the selected pictures")
            text: qsTr("Blur")
            onClicked: PictureLayerListModel.currImageToBlurred(blurField.value)
        }
        VxButton {
            objectName: "designerToLines"
            vertical: false
            enabled: canvas.canTraceCentreLines
            tip: qsTr("Centre lines of the selected pictures as open lines")
            text: qsTr("Centre lines")
            onClicked: PictureLayerListModel.currImageToLines()
        }
        VxButton {
            objectName: "designerToPath"
            vertical: false
            enabled: canvas.canTraceOutlines
            tip: qsTr("Outlines of the selected pictures as shapes of the tag")
            text: qsTr("Outlines")
            onClicked: PictureLayerListModel.currImageToPath()
        }
        VxButton {
            objectName: "designerTo3D"
            vertical: false
            enabled: canvas.canConvertPictures
            tip: qsTr("Edge and straight-line analysis of the selected pictures")
            text: qsTr("Edges")
            onClicked: PictureLayerListModel.currImageTo3D()
        }
    }

    // The text tags placed on the canvas: edit their texts, pick some to
    // delete, and draw them all as outlines.
    RowLayout {
        id: tagRow
        property var tags: PictureLayerListModel.textTags
        spacing: VxStyle.size("gapSmall")
        VxLabel { text: qsTr("Text tags") }
        Repeater {
            model: tagRow.tags.listSize
            delegate: RowLayout {
                property int tagId: tagRow.tags.getID(index)
                VxCheckBox {
                    objectName: "designerTagPick_" + index
                    onToggled: checked ? tagRow.tags.addNeedChangeFontObject(tagId)
                                       : tagRow.tags.delNeedChangeFontObject(tagId)
                }
                VxTextField {
                    objectName: "designerTag_" + index
                    Layout.preferredWidth: VxStyle.size("tagFieldWidth")
                    text: tagRow.tags.getShowText(tagId)
                    onTextEdited: tagRow.tags.setShowText(tagId, text)
                }
            }
        }
        VxButton {
            objectName: "designerApplyTexts"
            vertical: false
            text: qsTr("Draw texts")
            enabled: tagRow.tags.listSize > 0
            onClicked: tagRow.tags.applyAllText()
        }
        VxComboBox {
            objectName: "designerTagFont"
            Layout.preferredWidth: VxStyle.size("tagFontFieldWidth")
            model: PictureLayerListModel.textFont.fontFamilies
            currentIndex: model.indexOf(PictureLayerListModel.textFont.fontName)
            onActivated: PictureLayerListModel.textFont.fontName = currentText
        }
        // The size of typed text and of new tags; kept for the next session.
        VxField {
            objectName: "designerTagSize"
            label: qsTr("Size")
            labelWidth: VxStyle.size("tagFontLabelWidth")
            unit: "px"
            decimals: 0
            from: 1
            to: 1000
            value: PictureLayerListModel.pixelSize
            onCommitted: {
                PictureLayerListModel.pixelSize = value
                PictureLayerListModel.textFont.pixelSize = value
            }
        }
        VxCheckBox {
            objectName: "designerTagBold"
            text: qsTr("Bold")
            checked: PictureLayerListModel.textFont.isBold
            onToggled: PictureLayerListModel.textFont.isBold = checked
        }
        VxButton {
            objectName: "designerTagUseFont"
            vertical: false
            text: qsTr("Use font")
            enabled: tagRow.tags.listSize > 0
            onClicked: tagRow.tags.changeObjectFont()
        }
        VxButton {
            objectName: "designerDeleteTags"
            vertical: false
            text: qsTr("Delete picked")
            enabled: tagRow.tags.listSize > 0
            onClicked: tagRow.tags.deleteSelectObj()
        }
    }

    PictureLayerPainter {
        id: canvas
        objectName: "designerCanvas"
        Layout.preferredWidth: VxStyle.size("tagCanvasWidth")
        Layout.preferredHeight: VxStyle.size("tagCanvasHeight")
        clip: true

        // Where the cursor stands, marked on the two rulers.
        Rectangle { x: canvas.xScaleplateTipX - width / 2; y: 0; width: VxStyle.pixels("rulerTipThickness"); height: VxStyle.pixels("rulerTipLength"); color: VxStyle.accent }
        Rectangle { x: 0; y: canvas.yScaleplateTipY - height / 2; width: VxStyle.pixels("rulerTipLength"); height: VxStyle.pixels("rulerTipThickness"); color: VxStyle.accent }

        // A picture waiting to be placed rides under the cursor, centred
        // on it; the click that places it traces it right there.
        Image {
            id: waitingPicture
            objectName: "designerWaitingPicture"
            readonly property var view: PictureLayerListModel.textTags
            visible: PictureLayerListModel.importImageBase !== ""
            source: PictureLayerListModel.importImageBase
            opacity: 0.6
            width: sourceSize.width * view.xRatio
            height: sourceSize.height * view.yRatio
            x: canvas.xScaleplateTipX - width / 2
            y: canvas.yScaleplateTipY - height / 2
        }
        Binding {
            target: PictureLayerListModel
            property: "imageOffsetX"
            when: waitingPicture.visible && waitingPicture.view.xRatio > 0
            value: (waitingPicture.x - waitingPicture.view.xOffset) / waitingPicture.view.xRatio
            restoreMode: Binding.RestoreNone
        }
        Binding {
            target: PictureLayerListModel
            property: "imageOffsetY"
            when: waitingPicture.visible && waitingPicture.view.yRatio > 0
            value: (waitingPicture.y - waitingPicture.view.yOffset) / waitingPicture.view.yRatio
            restoreMode: Binding.RestoreNone
        }

        // Text entry opened by a click of the text tool, just below the
        // clicked point where the text grows as it is typed.
        VxTextField {
            id: canvasText
            objectName: "designerCanvasText"
            visible: PictureLayerListModel.drawTextAppending
            x: PictureLayerListModel.xPosition
            y: PictureLayerListModel.yPosition + PictureLayerListModel.pixelSize * canvas.paintScale + VxStyle.size("gapSmall")
            width: VxStyle.size("tagPopupWidth")
            placeholderText: qsTr("Type the text")
            onTextEdited: PictureLayerListModel.drawText(text)
            onAccepted: canvasText.finish()
            Keys.onEscapePressed: { canvasText.finish(); event.accepted = true }
            function finish() {
                PictureLayerListModel.drawTextAppending = false
                canvas.forceActiveFocus()
            }
            Connections {
                target: PictureLayerListModel
                // Each click of the text tool starts a new text.
                function onTextObjectName_Notify() {
                    canvasText.clear()
                    if (PictureLayerListModel.drawTextAppending)
                        canvasText.forceActiveFocus()
                }
            }
        }
    }

    RowLayout {
        VxLabel {
            objectName: "designerCursorInfo"
            Layout.fillWidth: true
            text: PictureLayerListModel.currCursorPosInfo
        }
        VxLabel {
            objectName: "designerPickedKind"
            text: PictureLayerListModel.selectDrawType === "none" ? "" : qsTr("Picked: %1").arg(PictureLayerListModel.selectDrawType)
        }
    }
}
