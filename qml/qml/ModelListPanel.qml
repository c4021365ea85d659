import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// The plate's models: a click selects one, Ctrl-click adds it to the selection.
VxPanel {
    id: panel
    implicitHeight: Math.min(list.contentHeight, VxStyle.size("modelListMaxHeight")) + header.height + commands.height + VxStyle.size("modelListInset")
    visible: list.count > 0

    VxLabel {
        id: header
        anchors { left: parent.left; top: parent.top; margins: VxStyle.size("gapWide") }
        text: qsTr("Models (%1)").arg(list.count)
        font.bold: true
    }
    // The list's own commands. Delete takes the whole plate while everything
    // is selected, else the selection when the current row is in it, else
    // the current row.
    Row {
        id: commands
        anchors { left: parent.left; leftMargin: VxStyle.size("gap"); top: header.bottom; topMargin: VxStyle.size("gapSmall") }
        spacing: VxStyle.size("gapTiny")
        VxCheckBox {
            objectName: "modelListSelectAll"
            text: qsTr("All")
            checked: LoadedFileListModel.bSelectAll
            onToggled: LoadedFileListModel.bSelectAll = checked
        }
        VxButton { objectName: "modelListAdd"; vertical: false; text: "+"; tip: qsTr("Add models"); onClicked: LoadedFileListModel.doOperation("addFile") }
        VxButton { objectName: "modelListInvert"; vertical: false; text: "⇄"; tip: qsTr("Invert selection"); onClicked: LoadedFileListModel.doOperation("reverseSelect") }
        VxButton { objectName: "modelListAutoColor"; vertical: false; text: "◐"; tip: qsTr("Colour each model"); onClicked: LoadedFileListModel.doOperation("autocolor") }
        VxButton { objectName: "modelListSizes"; vertical: false; text: "↔"; tip: qsTr("Show the sizes"); onClicked: LoadedFileListModel.doOperation("displaysize") }
        VxButton {
            objectName: "modelListDelete"
            vertical: false
            text: "✕"
            tip: qsTr("Delete")
            onClicked: {
                if (LoadedFileListModel.bSelectAll)
                    LoadedFileListModel.clear()
                else if (LoadedFileListModel.modelIsSelected(LoadedFileListModel.currentIndex))
                    LoadedFileListModel.doOperation("deleteSelectedFile")
                else
                    LoadedFileListModel.doOperation("deleteFile")
            }
        }
    }
    ListView {
        id: list
        objectName: "modelList"
        // The row a Shift-click selects from.
        property int anchorRow: -1
        onCountChanged: {
            QmlSignalProxy.modelStatusChange(count)
            if (count === 1)
                LoadedFileListModel.setModelSelected(0, true)
        }
        anchors {
            left: parent.left; right: parent.right; top: commands.bottom; bottom: parent.bottom
            leftMargin: VxStyle.size("gap"); rightMargin: VxStyle.size("gap"); topMargin: VxStyle.size("gap"); bottomMargin: VxStyle.size("gapWide")
        }
        clip: true
        model: LoadedFileListModel
        delegate: Rectangle {
            width: list.width
            // Typing a name, a key the name field has no use for (an arrow,
            // Ctrl+2, Ctrl+minus) goes no further: the list hands its keys
            // on to the view, which would step the layers, pick a support
            // preset or zoom behind the field. Releases go on, so that the
            // view's held keys are let go.
            Keys.onPressed: event.accepted = renamer.activeFocus
            height: VxStyle.size("tallRowHeight")
            radius: VxStyle.size("radius")
            color: model.modelSelected ? VxStyle.hover : (rowMouse.containsMouse ? VxStyle.rowHoverTint : "transparent")
            Rectangle {
                id: swatch
                objectName: "modelColor_" + index
                anchors { left: parent.left; leftMargin: VxStyle.size("gap"); verticalCenter: parent.verticalCenter }
                width: VxStyle.size("modelSwatchSize")
                height: VxStyle.size("modelSwatchSize")
                radius: VxStyle.size("radiusSmall")
                color: model.modelColor
                z: 1
                MouseArea {
                    anchors.fill: parent
                    onClicked: { colourPalette.row = index; colourPalette.open() }
                }
            }
            VxLabel {
                id: nameText
                anchors { left: swatch.right; leftMargin: VxStyle.size("gapMedium"); right: eye.left; verticalCenter: parent.verticalCenter }
                text: model.fileName
                opacity: model.modelVisible ? 1.0 : 0.5
                visible: !renamer.visible
            }
            VxTextField {
                id: renamer
                objectName: "modelRename_" + index
                anchors { left: swatch.right; leftMargin: VxStyle.size("gapSmall"); right: eye.left; verticalCenter: parent.verticalCenter }
                visible: false
                z: 1
                flagged: !renamer.acceptableName
                readonly property bool acceptableName: text.trim() !== "" && LoadedFileListModel.checkRename(text.trim())
                function begin() {
                    LoadedFileListModel.currentIndex = index
                    text = model.fileName
                    visible = true
                    forceActiveFocus()
                    selectAll()
                }
                // However the typing ends (Enter, Tab, a click elsewhere) the
                // name goes to the model of this row, the current one when
                // the renaming began, even if something else was made
                // current since. A name another model has already is not
                // taken.
                function take() {
                    if (LoadedFileListModel.currentIndex !== index)
                        LoadedFileListModel.currentIndex = index
                    const name = text.trim()
                    if (name !== "" && name !== model.fileName && LoadedFileListModel.checkRename(name))
                        LoadedFileListModel.currentModelName = name
                }
                onActiveFocusChanged: {
                    if (activeFocus || !visible)
                        return
                    take()
                    visible = false
                }
                // Hidden first, so that the keys it gives up take nothing.
                Keys.onEscapePressed: visible = false
                // Enter (also with Shift or Ctrl, which step the view's layers
                // there) ends the typing here; a name in use keeps the field
                // open, flagged, for the user to mend.
                Keys.onPressed: {
                    if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
                        return
                    event.accepted = true
                    if (!acceptableName)
                        return
                    take()
                    visible = false
                }
            }
            VxButton {
                id: eye
                objectName: "modelVisible_" + index
                anchors { right: parent.right; rightMargin: VxStyle.size("gapTiny"); verticalCenter: parent.verticalCenter }
                vertical: false
                z: 1
                text: model.modelVisible ? "●" : "○"
                tip: model.modelVisible ? qsTr("Hide") : qsTr("Show")
                onClicked: LoadedFileListModel.setModelVisible(index, !model.modelVisible)
            }
            MouseArea {
                id: rowMouse
                anchors.fill: parent
                hoverEnabled: true
                onClicked: {
                    // The keys come to the list through the row: the list is a
                    // focus scope, and taking them itself would leave them
                    // with a name field still being typed in on another row.
                    rowMouse.forceActiveFocus()
                    LoadedFileListModel.currentIndex = index
                    if (mouse.modifiers & Qt.ShiftModifier) {
                        // Without an anchor a Shift-click only moves the current row.
                        if (list.anchorRow < 0)
                            return
                        LoadedFileListModel.onlyCurrModelSelected(index)
                        for (let row = Math.min(list.anchorRow, index); row <= Math.max(list.anchorRow, index); ++row)
                            LoadedFileListModel.setModelSelected(row, true)
                    } else if (mouse.modifiers & Qt.ControlModifier) {
                        LoadedFileListModel.reverseModelSelected(index)
                        list.anchorRow = index
                    } else {
                        // A plain click chooses this row alone, also out of "All".
                        LoadedFileListModel.onlyCurrModelSelected(index)
                        list.anchorRow = index
                    }
                }
                onDoubleClicked: renamer.begin()
                onEntered: {
                    LoadedFileListModel.hoverIndex = index
                    LoadedFileListModel.setHoverModelIndex(index)
                }
                onExited: {
                    LoadedFileListModel.hoverIndex = -1
                    LoadedFileListModel.setHoverModelIndex(-1)
                }
            }
        }
        // A click on a row gives the list the keys. Its own key is Delete:
        // the current row goes, not the selection. Every other key acts as
        // it does on the view (Ctrl+A, the arrows, Space).
        readonly property bool keepsKeys: true
        Keys.forwardTo: [rowDelete, VxKeys.home]
        Item {
            id: rowDelete
            Keys.onDeletePressed: LoadedFileListModel.deleteModelbyUniqueName(LoadedFileListModel.currentModelName)
        }
        ScrollBar.vertical: ScrollBar {}
    }

    // The colours a model can be given.
    VxPopup {
        id: colourPalette
        objectName: "modelColorPalette"
        property int row: -1
        x: VxStyle.size("gapWide")
        y: header.height + VxStyle.size("gapWide")
        Grid {
            columns: 6
            spacing: VxStyle.size("gapSmall")
            Repeater {
                model: VxStyle.modelColours
                delegate: Rectangle {
                    objectName: "paletteColor_" + index
                    width: VxStyle.size("colourChoiceSize")
                    height: VxStyle.size("colourChoiceSize")
                    radius: VxStyle.size("radius")
                    color: modelData
                    border.color: VxStyle.panelEdge
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            LoadedFileListModel.setModelColor(colourPalette.row, modelData)
                            colourPalette.close()
                        }
                    }
                }
            }
        }
    }
}
