import QtQuick 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0

// A floating dialog over the window: a title with a close button over its
// rows. It takes the mouse input that lands on it, so nothing under it
// reacts; the owner decides when it is shown and hides it on `closed`.
// With a floatId it is one of the view's floating windows: dragged by its
// title, kept inside the view and off the others, and found where the user
// left it.
VxPanel {
    id: dialog
    property string title: ""
    property string floatId: ""
    default property alias rows: column.data
    signal closed()

    function followPlacement() {
        x = FloatWindowManage.getRecommendX(floatId)
        y = FloatWindowManage.getRecommendY(floatId)
    }
    onVisibleChanged: {
        if (visible && floatId !== "" && FloatWindowManage.registerFLoatWindow(floatId, x, y, width, height))
            followPlacement()
    }
    Connections {
        target: FloatWindowManage
        enabled: dialog.floatId !== "" && dialog.visible
        function onObjectName_Notify() { dialog.followPlacement() }
    }

    width: 420 * VxStyle.s
    height: column.implicitHeight + 24 * VxStyle.s
    z: 62

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: wheel.accepted = true
    }

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 * VxStyle.s }
        spacing: 8 * VxStyle.s
        RowLayout {
            Layout.fillWidth: true
            VxLabel {
                Layout.fillWidth: true
                text: dialog.title
                font.bold: true
                MouseArea {
                    anchors.fill: parent
                    enabled: dialog.floatId !== ""
                    property point pressedAt
                    onPressed: pressedAt = Qt.point(mouse.x, mouse.y)
                    onPositionChanged: {
                        if (FloatWindowManage.tryToMoveFloatWindow(dialog.floatId, dialog.x + mouse.x - pressedAt.x,
                                                                   dialog.y + mouse.y - pressedAt.y))
                            dialog.followPlacement()
                    }
                }
            }
            VxButton {
                objectName: dialog.objectName !== "" ? dialog.objectName + "Close" : ""
                vertical: false
                iconSource: "qrc:/images/icons/cancel.svg"
                iconSize: 14 * VxStyle.s
                onClicked: dialog.closed()
            }
        }
    }
}
