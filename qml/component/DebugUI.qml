import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0

// Developer aid: the debug geometry the mesh sectioning recorded, and a
// command line for an entry of the same form; the view draws the chosen
// entry and the typed one while the panel is shown.
VxDialog {
    id: panel
    objectName: "debugUi"
    title: qsTr("Debug UI")
    width: VxStyle.size("debugPanelWidth")
    visible: DebugInfoModel.uiVisible
    onClosed: DebugInfoModel.uiVisible = false

    ListView {
        id: entries
        objectName: "debugUiList"
        Layout.fillWidth: true
        Layout.preferredHeight: VxStyle.size("debugLogHeight")
        clip: true
        model: DebugInfoModel
        ScrollBar.vertical: ScrollBar {}
        delegate: Rectangle {
            width: entries.width
            height: VxStyle.size("debugRowHeight")
            color: DebugInfoModel.currentIndex === -1 || DebugInfoModel.currentIndex === index ? VxStyle.hover : "transparent"
            VxLabel {
                anchors { fill: parent; leftMargin: VxStyle.size("gapSmall") }
                verticalAlignment: Text.AlignVCenter
                text: (index + 1) + "." + name
            }
            MouseArea { anchors.fill: parent; onClicked: DebugInfoModel.setCurrSelectIndex(index) }
        }
    }
    VxTextField {
        objectName: "debugUiCommand"
        Layout.fillWidth: true
        placeholderText: "L x1 y1 z1 x2 y2 z2, F …, S2 index"
        onEditingFinished: { DebugInfoModel.setCurrDebugCmd(text); WindowOpPara.updateRequestSig() }
    }
}
