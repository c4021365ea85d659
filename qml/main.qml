import QtQuick 2.15
import QtQuick.Window 2.15
import Vexil 1.0
import "./qml"
import "./pro"
import "./component"

// The main window: top bar, dock bar (or, in the slice preview, its own dock
// bar), the 3D view or the layer preview, the status bar and the dialogs.
Window {
    id: root
    visible: true
    color: VxStyle.mainWindow
    title: WindowOpPara.softwareVersion
    width: Math.min(VxStyle.size("windowWidth"), Screen.desktopAvailableWidth)
    height: Math.min(VxStyle.size("windowHeight"), Screen.desktopAvailableHeight)
    minimumWidth: Screen.desktopAvailableWidth > VxStyle.size("windowMinWidth") ? VxStyle.size("windowMinWidth") : VxStyle.size("windowMinWidthSmall")
    minimumHeight: Screen.desktopAvailableHeight > VxStyle.size("windowMinHeight") ? VxStyle.size("windowMinHeight") : VxStyle.size("windowMinHeightSmall")
    flags: PcInfo.isWindows ? (Qt.Window | Qt.FramelessWindowHint | Qt.WindowMinMaxButtonsHint) : Qt.Window

    readonly property bool previewMode: WindowOpPara.uiMode === "preview"
    // Where the view lies clear of the bars and the side panels, for the
    // tool panels that open over it.
    readonly property real viewTop: dockSeparator.y + dockSeparator.height
    readonly property real viewLeft: sidePanels.x + sidePanels.width
    property alias screenCapture: screenCapture
    property alias measurePainter: measurePainter
    property alias selectPainter: selectPainter

    Item {
        id: background
        anchors.fill: parent
        z: -1000
    }

    ViewArea {
        id: viewArea
        anchors.fill: parent
        topInset: dockSeparator.y + dockSeparator.height
        bottomInset: statusBar.height
        visible: !root.previewMode
    }

    TopBar {
        id: topBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: Math.floor(VxStyle.size("topBarHeight"))
        window: root
        // Its menus stay reachable over the area-selection overlay.
        z: 3
    }

    Rectangle {
        id: topSeparator
        anchors { left: parent.left; right: parent.right; top: topBar.bottom }
        height: VxStyle.pixels("separatorThickness")
        gradient: Gradient {
            GradientStop { position: 0; color: VxStyle.topSeparatorLight }
            GradientStop { position: 1; color: VxStyle.topSeparatorDark }
        }
    }

    DockBar {
        id: dockBar
        objectName: "dockBar"
        anchors { left: parent.left; right: parent.right; top: topSeparator.bottom }
        enabled: !root.previewMode && !WindowOpPara.isSupportMode
    }

    PrevDockBar {
        anchors.fill: dockBar
        painter: previewArea.painter
        z: 1
        visible: root.previewMode
    }

    Rectangle {
        id: dockSeparator
        objectName: "dockSeparator"
        anchors { left: parent.left; right: parent.right; top: dockBar.bottom }
        height: VxStyle.pixels("separatorThickness")
        z: -1
        gradient: Gradient {
            GradientStop { position: 0; color: VxStyle.dockSeparatorLight }
            GradientStop { position: 1; color: VxStyle.dockSeparatorDark }
        }
    }

    // Both overlays lie exactly over the 3D view, which fills the window:
    // the selection mask and the measured labels use the view's pixels. The
    // selection's dimming covers the whole view, under the side panels too.
    SelectPainter {
        id: selectPainter
        objectName: "selectPainter"
        anchors.fill: parent
        z: 2
        visible: false
    }

    MeasurePainter {
        id: measurePainter
        objectName: "measurePainter"
        anchors.fill: parent
        z: 1
        visible: false
        MeasureLabels { anchors.fill: parent; labels: measurePainter.labels }
    }

    PreViewArea {
        id: previewArea
        anchors { left: parent.left; right: parent.right; top: dockSeparator.bottom; bottom: statusBar.top }
        visible: root.previewMode
    }

    DockBarExp {
        id: sidePanels
        objectName: "sidePanels"
        anchors { left: parent.left; top: dockSeparator.bottom; bottom: statusBar.top }
        visible: !root.previewMode
    }

    StatusBarPro {
        id: statusBar
        objectName: "statusBar"
        printPreview: root.previewMode ? previewArea.painter : null
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        z: 5
    }

    // Undo and redo answer wherever the focus is; a text field keeps its own.
    Shortcut { objectName: "undoShortcut"; sequence: "Ctrl+Z"; context: Qt.ApplicationShortcut
               onActivated: viewArea.pressHistoryKey(false) }
    Shortcut { sequences: ["Ctrl+Y", "Ctrl+Shift+Z"]; context: Qt.ApplicationShortcut
               onActivated: viewArea.pressHistoryKey(true) }

    // While slicing or saving runs, the interface under it takes no input.
    MouseArea {
        objectName: "busyMask"
        anchors { left: parent.left; right: parent.right; top: topSeparator.bottom; bottom: statusBar.top }
        visible: WindowOpPara.progressVal > 0 && DialogManage.softwareMaskSwitch && !CheckUpdate.uiVisible
        hoverEnabled: true
        z: 50
    }

    // The progress display stays above the mask, so its Stop can be reached
    // in the model view, in support mode and in the preview.
    Item {
        anchors { left: parent.left; right: parent.right; top: dockSeparator.bottom; bottom: statusBar.top }
        z: 51
        ProgressBox {
            anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: VxStyle.size("gapHuge") }
        }
    }

    VxOpenedOnce {
        wanted: CurrentMachinePara.dialogVisible
        sourceComponent: SettingDialog { visible: CurrentMachinePara.dialogVisible }
    }
    VxOpenedOnce {
        wanted: SupportPara.showSupportParaWinVisibleCtrl
        sourceComponent: SupportSettingDialog { visible: SupportPara.showSupportParaWinVisibleCtrl }
    }
    SupportModePanel {
        anchors { right: parent.right; top: dockSeparator.bottom; margins: VxStyle.size("gapMedium") }
        z: 3
        visible: WindowOpPara.isSupportMode && !root.previewMode
        symmetryLineTool: symmetryLineTool
    }
    SymmetryLineTool {
        id: symmetryLineTool
        anchors.fill: parent
        z: 2
    }

    NetSendPanel {
        anchors.centerIn: parent
        z: 60
        onVersionIRequested: netSendingPanel.visible = true
    }
    NetSendingPanel {
        id: netSendingPanel
        anchors.centerIn: parent
        z: 60
    }
    UserLoginPanel {
        anchors.centerIn: parent
        z: 61
    }
    CheckUpdatePanel {
        anchors.centerIn: parent
        z: 61
    }
    AdvertBanner {
        anchors { right: parent.right; bottom: parent.bottom; margins: VxStyle.size("advertMargin") }
        z: 59
    }

    // The slice preview's dock bar takes no clicks meant for the model's.
    MouseArea {
        anchors.fill: dockBar
        visible: root.previewMode
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
    }
    PreViewColor { anchors.centerIn: dockBar; z: 2; visible: root.previewMode }
    Watermark {
        id: watermarkItem
        x: dockBar.x + VxStyle.size("watermarkIndent")
        y: dockBar.y + dockBar.height
        z: 4
    }
    ToolDialogs {
        anchors.fill: parent
        z: 62
        viewTop: root.viewTop
        viewLeft: root.viewLeft
        viewControlsBottom: viewArea.controlsBottom
        viewControlsLeft: viewArea.heightBarLeft
        selectionShown: selectPainter.visible
    }

    MessageDialog {}
    CrashDialog {}
    ScreenCapture { id: screenCapture; anchors.fill: parent; z: 60; window: root; watermark: watermarkItem }

    Component.onCompleted: {
        WindowOpPara.qmlLoadDone_Callback()
        ConfigSet.qmlLoadDone_Callback()
        WindowOpPara.updateApplicationSize(x, y, width, height)
        root.showMaximized()
        PcInfo.softMainQmlloadedFlag = true
        // The plate fills the view from the first frame on.
        WindowOpPara.setViewAxis("home", false)
    }

    onXChanged: keepTitleReachable()
    onYChanged: keepTitleReachable()
    onWidthChanged: WindowOpPara.updateApplicationSize(x, y, width, height)
    onHeightChanged: WindowOpPara.updateApplicationSize(x, y, width, height)
    onActiveFocusItemChanged: {
        WindowOpPara.focuseChanged(true)
        // A menu or pop-up that closes leaves the keys with the window
        // itself, where no key acts.
        if (activeFocusItem === contentItem)
            VxKeys.takeBack(null)
    }
    // Where the keys go when nothing in particular takes them; from the
    // view to the preview and back as the mode changes, once the one left
    // is hidden.
    Binding { target: VxKeys; property: "home"; value: root.previewMode ? previewArea.painter : viewArea.scene }
    Connections {
        target: VxKeys
        function onHomeChanged() {
            Qt.callLater(function() {
                if (!root.activeFocusItem || !root.activeFocusItem.visible)
                    VxKeys.takeBack(null)
            })
        }
    }

    function keepTitleReachable() {
        WindowOpPara.updateApplicationSize(x, y, width, height)
        const lowest = Screen.desktopAvailableHeight - VxStyle.size("titleReachMargin")
        if (y > lowest)
            y = lowest
    }

    // Closing goes through the view state, which asks about unsaved work and
    // answers with requestClose once the program may end.
    property bool closeConfirmed: false
    onClosing: {
        if (closeConfirmed)
            return
        close.accepted = false
        WindowOpPara.tryToClose()
    }

    Connections {
        target: WindowOpPara
        function onRequestClose() {
            root.closeConfirmed = true
            root.close()
        }
    }
}
