import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// The plate's models: a click selects one, Ctrl-click adds it to the selection.
VxPanel {
    id: panel
    implicitHeight: Math.min(list.contentHeight, 200 * T_r) + header.height + 26 * T_r
    visible: list.count > 0

    VxLabel {
        id: header
        anchors { left: parent.left; top: parent.top; margins: 10 * T_r }
        text: qsTr("Models (%1)").arg(list.count)
        font.bold: true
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
            left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom
            leftMargin: 6 * T_r; rightMargin: 6 * T_r; topMargin: 6 * T_r; bottomMargin: 10 * T_r
        }
        clip: true
        model: LoadedFileListModel
        delegate: Rectangle {
            width: list.width
            height: 26 * T_r
            radius: 3 * T_r
            color: model.modelSelected ? VxStyle.hover : (rowMouse.containsMouse ? Qt.rgba(1, 1, 1, 0.06) : "transparent")
            Rectangle {
                id: swatch
                anchors { left: parent.left; leftMargin: 6 * T_r; verticalCenter: parent.verticalCenter }
                width: 10 * T_r
                height: 10 * T_r
                radius: 2 * T_r
                color: model.modelColor
            }
            VxLabel {
                anchors { left: swatch.right; leftMargin: 8 * T_r; right: parent.right; verticalCenter: parent.verticalCenter }
                text: model.fileName
                opacity: model.modelVisible ? 1.0 : 0.5
            }
            MouseArea {
                id: rowMouse
                anchors.fill: parent
                hoverEnabled: true
                onClicked: {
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
                        if (!model.modelSelected)
                            LoadedFileListModel.onlyCurrModelSelected(index)
                        list.anchorRow = index
                    }
                }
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
        ScrollBar.vertical: ScrollBar {}
    }
}
