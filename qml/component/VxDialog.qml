import QtQuick 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import Vexil 1.0

// A floating dialog over the window: a title with a close button over its
// rows. It takes the mouse input that lands on it, so nothing under it
// reacts; the owner decides when it is shown and hides it on `closed`,
// which the close button and Escape send. It is dragged by its title and
// stays inside its parent. With a floatId it is one of the view's floating
// windows: also kept off the others, and found where the user left it.
// A modal one shades the window and keeps the clicks off what lies under
// it. A dialog that shows and hides itself calls open() and close().
VxPanel {
    id: dialog
    property string title: ""
    property string floatId: ""
    property bool modal: false
    // The close button's name, for the dialogs that had another.
    property string closeName: objectName !== "" ? objectName + "Close" : ""
    default property alias rows: column.data
    signal closed()
    readonly property bool opened: visible
    // A click on one of its buttons leaves the keys with the dialog.
    readonly property bool keepsKeys: true

    function open() { visible = true }
    function close() { visible = false }

    function followPlacement() {
        x = FloatWindowManage.getRecommendX(floatId)
        y = FloatWindowManage.getRecommendY(floatId)
    }
    // Where the keys went before the dialog took them, and go back to.
    property Item focusBefore: null
    onVisibleChanged: {
        if (!visible) {
            if (floatId !== "")
                FloatWindowManage.forgetFloatWindow(floatId)
            // Only when the keys went nowhere with the dialog; where they
            // came from is gone with it when a menu entry opened it.
            const now = Window.activeFocusItem
            if (!now || !now.visible || now === Window.contentItem) {
                if (focusBefore && focusBefore.visible)
                    focusBefore.forceActiveFocus()
                else
                    VxKeys.takeBack(dialog)
            }
            focusBefore = null
            return
        }
        // For Escape; a field of the dialog passes it on.
        focusBefore = Window.activeFocusItem
        forceActiveFocus()
        if (floatId !== "" && FloatWindowManage.registerFLoatWindow(floatId, x, y, width, height))
            followPlacement()
    }
    Keys.onEscapePressed: closed()
    // A modal dialog keeps the window's shortcuts (undo, open, save) off
    // while it is open: the keys come to it, and it does nothing with them.
    Keys.onShortcutOverride: event.accepted = dialog.modal

    // A dialog placed by anchors keeps the place it was dragged to.
    function dragTo(toX, toY) {
        if (floatId !== "") {
            if (FloatWindowManage.tryToMoveFloatWindow(floatId, toX, toY))
                followPlacement()
            return
        }
        anchors.centerIn = undefined
        const area = parent
        x = area ? Math.max(0, Math.min(toX, area.width - width)) : toX
        y = area ? Math.max(0, Math.min(toY, area.height - height)) : toY
    }
    Connections {
        target: FloatWindowManage
        enabled: dialog.floatId !== "" && dialog.visible
        function onObjectName_Notify() { dialog.followPlacement() }
    }

    width: VxStyle.size("dialogWidth")
    implicitWidth: column.implicitWidth + 2 * VxStyle.size("gapLarge")
    height: column.implicitHeight + 2 * VxStyle.size("gapLarge")
    z: 62

    // Under the dialog, over everything else its parent holds; a press on
    // the shade asks to close, as it does beside a modal pop-up.
    MouseArea {
        parent: dialog.parent
        anchors.fill: parent ? parent : undefined
        z: dialog.z - 0.5
        visible: dialog.modal && dialog.visible
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onPressed: dialog.closed()
        onWheel: wheel.accepted = true
        Rectangle { anchors.fill: parent; color: VxStyle.busyShade }
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onPressed: dialog.forceActiveFocus()
        onWheel: wheel.accepted = true
    }

    ColumnLayout {
        id: column
        // Filled, so that a dialog given a height lets a row take the rest.
        anchors { fill: parent; margins: VxStyle.size("gapLarge") }
        spacing: VxStyle.size("gapMedium")
        RowLayout {
            Layout.fillWidth: true
            VxLabel {
                Layout.fillWidth: true
                text: dialog.title
                font.bold: true
                MouseArea {
                    objectName: dialog.objectName !== "" ? dialog.objectName + "Title" : ""
                    anchors.fill: parent
                    cursorShape: Qt.SizeAllCursor
                    property point pressedAt
                    onPressed: {
                        dialog.forceActiveFocus()
                        pressedAt = Qt.point(mouse.x, mouse.y)
                    }
                    onPositionChanged: dialog.dragTo(dialog.x + mouse.x - pressedAt.x, dialog.y + mouse.y - pressedAt.y)
                }
            }
            VxButton {
                objectName: dialog.closeName
                vertical: false
                iconSource: "qrc:/images/icons/cancel.svg"
                iconSize: VxStyle.size("closeIconSize")
                onClicked: dialog.closed()
            }
        }
    }
}
