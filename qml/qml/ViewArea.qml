import QtQuick 2.15
import QtQuick.Controls 2.15
import Vexil 1.0
import "../pro"
import "../component"

// The 3D view with its controls: the view switches and the orientation cube,
// the progress of long work and the position under the cursor. The scene is
// drawn from the window's origin, so the view fills the whole window; the
// bars lie over it, and the controls keep inside the insets they leave.
Item {
    id: area
    property real topInset: 0
    property real bottomInset: 0
    // The view's own controls at the right, which the panels there keep clear of.
    readonly property real controlsBottom: viewSwitch.y + viewSwitch.height
    readonly property real heightBarLeft: heightBar.visible ? heightBar.x : width
    readonly property alias scene: view
    // The camera's framing keeps the scene out from under the bars.
    // Undo and redo wait, as the file keys do, behind a click on the view
    // still waiting for its pick.
    function pressHistoryKey(redo) { view.pressHistoryKey(redo) }
    function reportInsets() { WindowOpPara.setViewInsets(0, topInset, 0, bottomInset) }
    onTopInsetChanged: reportInsets()
    onBottomInsetChanged: reportInsets()
    Component.onCompleted: reportInsets()

    MainWindow {
        id: view
        objectName: "sceneView"
        anchors.fill: parent
        focus: true
        NumberAnimation on motionZ {
            id: dropIn
            running: false
            from: WindowOpPara.startMotionZ
            to: 0
            duration: 1000
            easing.type: Easing.OutElastic
            easing.amplitude: 0.2
            easing.period: 0.6
        }
        onMotionZChangeSig: dropIn.restart()
        // The floating panels keep inside the view.
        onWidthChanged: FloatWindowManage.resize(width, height)
        onHeightChanged: FloatWindowManage.resize(width, height)
        // A right click that does not turn the view opens its menu; the
        // press still reaches the view, a drag past the threshold turns it.
        TapHandler {
            objectName: "viewContextTap"
            acceptedButtons: Qt.RightButton
            enabled: WindowOpPara.uiMode === "model" && !WindowOpPara.isSupportMode
            onTapped: contextMenu.popup(eventPoint.position.x, eventPoint.position.y)
        }
    }
    // The file keys of the view's table answer wherever the focus is, as the
    // menus show them; keys a text field uses itself (Ctrl+A, Ctrl+V) stay
    // with the field. The preview has keys of its own.
    Shortcut { sequence: "Ctrl+S"; context: Qt.ApplicationShortcut; enabled: area.visible
               onActivated: view.pressKey(Qt.Key_S, Qt.ControlModifier) }
    Shortcut { sequence: "Ctrl+Shift+S"; context: Qt.ApplicationShortcut; enabled: area.visible
               onActivated: view.pressKey(Qt.Key_S, Qt.ControlModifier | Qt.ShiftModifier) }
    Shortcut { sequence: "Ctrl+O"; context: Qt.ApplicationShortcut; enabled: area.visible
               onActivated: view.pressKey(Qt.Key_O, Qt.ControlModifier) }
    ViewContextMenu {
        id: contextMenu
        scene: view
    }
    // Presses reach the view; the dock bar closes its open menu.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        propagateComposedEvents: true
        onPressed: {
            view.forceActiveFocus()
            mouse.accepted = false
        }
    }

    ViewSwitchCtrl {
        id: viewSwitch
        objectName: "viewSwitch"
        anchors { right: parent.right; top: parent.top; rightMargin: VxStyle.size("gapWide"); topMargin: area.topInset + VxStyle.size("gapWide") }
    }

    VisibleHeightBar {
        id: heightBar
        objectName: "visibleHeightBar"
        anchors { right: parent.right; verticalCenter: parent.verticalCenter; rightMargin: VxStyle.size("gapWide") }
        height: Math.min(VxStyle.size("heightBarMaxLength"), parent.height - area.topInset - area.bottomInset - VxStyle.size("heightBarClearance"))
        // The support panel takes the right side in support mode.
        visible: height > VxStyle.size("heightBarMinLength") && !WindowOpPara.isSupportMode
    }

    VxLabel {
        anchors { right: parent.right; bottom: parent.bottom; rightMargin: VxStyle.size("gapMedium"); bottomMargin: area.bottomInset + VxStyle.size("gapMedium") }
        // Empty while no model is under the pointer: the hover flag is the
        // render pass's, and this text reads it under the render lock.
        text: WindowOpPara.s_currPickPosition
        color: VxStyle.dimText
    }
}
