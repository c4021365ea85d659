import QtQuick 2.15
import Vexil 1.0
import "../pro"
import "../component"

// The dialogs over the main window whose open state the dialog facade and
// the model list keep. Each centres over the window unless it belongs to a
// corner of the view.
Item {
    id: host
    // The top of the view under the bars.
    property real viewTop: 0
    // The right edge of the side panels.
    property real viewLeft: 0
    // The cube, the view buttons and the height bar at the view's right.
    property real viewControlsBottom: viewTop
    property real viewControlsLeft: width
    // The right-hand panels open under the view buttons, left of the height bar.
    readonly property real rightPanelY: viewControlsBottom + VxStyle.size("gapWide")
    function rightPanelX(panelWidth) { return Math.min(width, viewControlsLeft) - panelWidth - VxStyle.size("gapWide") }
    property bool selectionShown: false

    PromptModelDialog { anchors.centerIn: parent }
    LayerPrintTimeSettingPro { anchors.centerIn: parent }
    SlicerOption { anchors.centerIn: parent }
    VisibilityOption { anchors.centerIn: parent }
    // The panels of the view's corners float: the user may drag them away.
    Component.onCompleted: FloatWindowManage.enableFloatWindowManage = true

    SupportShortcutHelp {
        floatId: "supportShortcutHelp"
        x: VxStyle.size("gapWide")
        y: host.viewTop + VxStyle.size("gapWide")
        visible: WindowOpPara.isSupportMode && DialogManage.dialogSupportShortcutHelpVisible && !host.selectionShown
    }
    ShortcutDialog { anchors.centerIn: parent }
    EditPoDialog { anchors.centerIn: parent }
    DebugUI {
        floatId: "debugUi"
        x: (host.width - width) / 2
        y: host.viewTop + VxStyle.size("gapWide")
    }
    AboutDialog { anchors.centerIn: parent }
    CopyDialog { anchors.centerIn: parent }
    MultiProfileSliceDialog { anchors.centerIn: parent }
    SettingProDialog { anchors.centerIn: parent }
    LastOpenedDialog { anchors.centerIn: parent }
    RepairDialog { floatId: "repairDialog"; x: host.rightPanelX(width); y: host.rightPanelY }
    CollisionDetectDialog { anchors.centerIn: parent }
    // Beside the model list: the right-hand spot is the model check's.
    AutoOrientationDialog { floatId: "autoOrientationDialog"; x: host.viewLeft + VxStyle.size("gapWide"); y: host.viewTop + VxStyle.size("gapWide") }
    SurfaceBlurDialog { floatId: "surfaceBlurDialog"; x: host.rightPanelX(width); y: host.rightPanelY }
    RepairToolDialog {
        objectName: "stitchTriangleDialog"
        anchors.centerIn: parent
        title: qsTr("Stitch Triangle")
        hint: qsTr("The model check lists the open edges.")
        visible: DialogManage.dialogTriangleJointVisible
        onClosed: DialogManage.dialogTriangleJointVisible = false
    }
    RepairToolDialog {
        objectName: "deletePointedTrianglesDialog"
        anchors.centerIn: parent
        title: qsTr("Delete Pointed Triangle")
        hint: qsTr("The model check lists the degenerate faces.")
        visible: DialogManage.dialogDeleteSharpTrianglesVisible
        onClosed: DialogManage.dialogDeleteSharpTrianglesVisible = false
    }
    SuspendedSupportDialog { anchors.centerIn: parent }
    MaskSettingDialog { anchors.centerIn: parent }
    TechnicalSupportDialog { anchors.centerIn: parent }
}
