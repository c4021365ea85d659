import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// The translation editor: every entry of the language in use with its
// source text and translation; the chosen row's translation is edited
// below the table. "Apply" writes, compiles and switches to the edits.
VxDialog {
    id: dialog
    objectName: "editPoDialog"
    title: qsTr("Edit Translation")
    width: VxStyle.size("editPoWidth")
    visible: DialogManage.dialogEditPoVisible
    onClosed: DialogManage.dialogEditPoVisible = false

    function showRow(row) {
        if (row < 0)
            return
        EditPoModel.currentRow = row
        table.positionViewAtIndex(row, ListView.Center)
    }

    RowLayout {
        Layout.fillWidth: true
        VxTextField {
            id: searchText
            objectName: "editPoSearch"
            Layout.fillWidth: true
            placeholderText: qsTr("Search")
        }
        VxButton { objectName: "editPoPrevious"; vertical: false; text: qsTr("Previous"); onClicked: dialog.showRow(EditPo.searchNext(searchText.text)) }
        VxButton { objectName: "editPoNext"; vertical: false; text: qsTr("Next"); onClicked: dialog.showRow(EditPo.searchLast(searchText.text)) }
    }
    ListView {
        id: table
        objectName: "editPoTable"
        Layout.fillWidth: true
        Layout.preferredHeight: VxStyle.size("editPoTableHeight")
        clip: true
        model: EditPoModel
        ScrollBar.vertical: ScrollBar {}
        delegate: Rectangle {
            width: table.width
            height: VxStyle.size("compactRowHeight")
            color: index === EditPoModel.currentRow ? VxStyle.hover : "transparent"
            RowLayout {
                anchors { fill: parent; leftMargin: VxStyle.size("gapSmall"); rightMargin: VxStyle.size("gapSmall") }
                VxLabel { text: displayIndex; Layout.preferredWidth: VxStyle.size("editPoIndexWidth"); color: VxStyle.dimText }
                VxLabel { text: original; Layout.preferredWidth: (table.width - VxStyle.size("editPoIndexColumn")) / 2 }
                VxLabel { text: translation; Layout.fillWidth: true }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: { EditPoModel.currentRow = index; EditPo.setSearchPos(index) }
            }
        }
    }
    VxLabel { Layout.fillWidth: true; text: EditPoModel.original; color: VxStyle.dimText; wrapMode: Text.WordWrap }
    VxTextField {
        objectName: "editPoTranslation"
        Layout.fillWidth: true
        text: EditPoModel.translation
        onEditingFinished: EditPoModel.translation = text
    }
    RowLayout {
        VxButton { objectName: "editPoApply"; vertical: false; accent: true; text: qsTr("Apply"); onClicked: EditPo.applyChange() }
        VxButton { vertical: false; text: qsTr("Import"); onClicked: MyFileDialog.show("import_po") }
        VxButton { vertical: false; text: qsTr("Export"); onClicked: MyFileDialog.show("export_po") }
        Item { Layout.fillWidth: true }
        VxButton {
            vertical: false
            text: qsTr("Cancel")
            onClicked: { EditPo.clear(); DialogManage.dialogEditPoVisible = false }
        }
    }
}
