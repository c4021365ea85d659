import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import QtQml 2.15
import Vexil 1.0
import "../component"

// The bar above everything: the program's menus and its title. On a
// frameless window it also moves the window and carries its buttons.
Rectangle {
    id: bar
    property Window window
    color: VxStyle.topBar

    function openFiles() { MyFileDialog.show("load_mesh") }
    function exportSliceFile() { MyFileDialog.show("save_slicer") }

    MouseArea {
        anchors.fill: parent
        enabled: PcInfo.isWindows
        property point pressedAt
        onPressed: pressedAt = Qt.point(mouse.x, mouse.y)
        onPositionChanged: {
            if (bar.window.visibility === Window.Maximized)
                bar.window.showNormal()
            bar.window.x += mouse.x - pressedAt.x
            bar.window.y += mouse.y - pressedAt.y
        }
        onDoubleClicked: bar.toggleMaximised()
    }

    function toggleMaximised() {
        if (window.visibility === Window.Maximized)
            window.showNormal()
        else
            window.showMaximized()
    }

    Row {
        id: menus
        anchors { left: parent.left; leftMargin: VxStyle.size("gap"); verticalCenter: parent.verticalCenter }
        spacing: VxStyle.size("gapTiny")

        TopMenuButton {
            objectName: "fileMenu"
            text: qsTr("File")
            menu: VxMenu {
                VxMenuItem { objectName: "openItem"; text: qsTr("Open…"); shortcutText: "Ctrl+O"; onTriggered: bar.openFiles() }
                VxMenuItem { objectName: "newProjectItem"; text: qsTr("New project"); onTriggered: LoadedFileListModel.newProject() }
                VxMenuItem { objectName: "openProjectItem"; text: qsTr("Open project…"); onTriggered: LoadedFileListModel.openProject() }
                VxMenuItem { objectName: "recentItem"; text: qsTr("Recently opened…"); onTriggered: IconContainerManage.doOperation("Start", "lastOpen") }
                MenuSeparator {}
                VxMenuItem { objectName: "saveProjectItem"; text: qsTr("Save project…"); shortcutText: "Ctrl+S"; onTriggered: MyFileDialog.show("save_proj") }
                VxMenuItem { text: qsTr("Export models…"); shortcutText: "Ctrl+Shift+S"; onTriggered: MyFileDialog.show("save_as") }
                VxMenuItem {
                    text: qsTr("Export slice file…")
                    enabled: WindowOpPara.uiMode === "preview"
                    onTriggered: bar.exportSliceFile()
                }
                MenuSeparator {}
                VxMenuItem { objectName: "quitItem"; text: qsTr("Quit"); onTriggered: WindowOpPara.tryToClose() }
            }
        }
        TopMenuButton {
            objectName: "editMenu"
            text: qsTr("Edit")
            menu: VxMenu {
                VxMenuItem { objectName: "undoItem"; text: qsTr("Undo"); shortcutText: "Ctrl+Z"; onTriggered: ToolsProxy.undoOperation() }
                VxMenuItem { objectName: "redoItem"; text: qsTr("Redo"); shortcutText: "Ctrl+Y"; onTriggered: ToolsProxy.redoOperation() }
                MenuSeparator {}
                VxMenuItem { objectName: "selectAllItem"; text: qsTr("Select all"); shortcutText: "Ctrl+A"; onTriggered: LoadedFileListModel.bSelectAll = true }
                VxMenuItem { objectName: "selectModelsByAreaItem"; text: qsTr("Select models by area"); onTriggered: { QmlSignalProxy.selectModelOnly(true); bar.window.selectPainter.doOperation("start", "selectByRect") } }
                VxMenuItem { text: qsTr("Delete selected"); shortcutText: "Del"; onTriggered: LoadedFileListModel.deleteSelectedModel() }
                VxMenuItem { objectName: "copyItem"; text: qsTr("Copy…"); onTriggered: IconContainerManage.doOperation("Prepare", "copy") }
                VxMenuItem { text: qsTr("Clear plate"); onTriggered: LoadedFileListModel.deleteAllModels() }
            }
        }
        TopMenuButton {
            objectName: "viewMenu"
            text: qsTr("View")
            menu: VxMenu {
                // The projection also changes by key and by the view's own
                // button: the tick is read again each time the menu opens.
                onAboutToShow: perspectiveItem.checked = WindowOpPara.get_perspective()
                VxMenuItem { objectName: "homeViewItem"; text: qsTr("Home"); shortcutText: "Shift+H"; onTriggered: WindowOpPara.setViewAxis("home") }
                VxMenuItem { objectName: "frontViewItem"; text: qsTr("Front"); onTriggered: WindowOpPara.setViewAxis("front") }
                VxMenuItem { text: qsTr("Top"); onTriggered: WindowOpPara.setViewAxis("top") }
                VxMenuItem { text: qsTr("Left"); onTriggered: WindowOpPara.setViewAxis("left") }
                VxMenuItem { objectName: "backViewItem"; text: qsTr("Back"); onTriggered: WindowOpPara.setViewAxis("back") }
                VxMenuItem { objectName: "rightViewItem"; text: qsTr("Right"); onTriggered: WindowOpPara.setViewAxis("right") }
                VxMenuItem { objectName: "bottomViewItem"; text: qsTr("Bottom"); onTriggered: WindowOpPara.setViewAxis("bottom") }
                MenuSeparator {}
                VxMenuItem {
                    id: perspectiveItem
                    objectName: "perspectiveItem"
                    text: qsTr("Perspective")
                    checkable: true
                    onTriggered: WindowOpPara.switchPerspective()
                }
                VxMenuItem {
                    objectName: "machineOutlineItem"
                    text: qsTr("Printer outline")
                    checkable: true
                    onTriggered: WindowOpPara.set_bShowMachineOutline(checked)
                }
                MenuSeparator {}
                VxMenuItem { objectName: "screenShotMenu"; text: qsTr("Screenshot"); onTriggered: ScreenShot.grabToImage() }
                VxMenuItem { objectName: "recordMenu"; text: qsTr("Record animation…"); onTriggered: bar.window.screenCapture.recordPanelOpen = true }
                MenuSeparator {}
                VxMenuItem { objectName: "measureSizeItem"; text: qsTr("Measure model size"); onTriggered: bar.window.measurePainter.switchMode("displaySize") }
                VxMenuItem { objectName: "measureTwoPointsItem"; text: qsTr("Measure between two points"); onTriggered: bar.window.measurePainter.switchMode("twoPointDistance") }
                VxMenuItem { objectName: "measurePointPlaneItem"; text: qsTr("Measure from point to plane"); onTriggered: bar.window.measurePainter.switchMode("pointToPlaneDistance") }
                VxMenuItem { objectName: "measurePlanesItem"; text: qsTr("Measure between parallel planes"); onTriggered: bar.window.measurePainter.switchMode("parallelPlaneDistance") }
                MenuSeparator {}
                VxMenuItem { objectName: "visibilityItem"; text: qsTr("Visibility options…"); onTriggered: DialogManage.dialogVisibilityOptionVisible = true }
            }
        }
        TopMenuButton {
            objectName: "layoutMenuButton"
            text: qsTr("Layout")
            menu: LayoutMenu { settings: layoutSettingsPanel }
        }
        TopMenuButton {
            objectName: "meshMenu"
            text: qsTr("Mesh")
            menu: VxMenu {
                // The repair command runs the check and lists its findings in
                // the repair dialog. The maker's feature switch may withdraw
                // the repair module while the web services are on.
                VxMenuItem {
                    objectName: "checkModelItem"
                    // Not the item's own visibility, which follows the menu's
                    // opening: the entries below would move under the pointer.
                    readonly property bool offered: ConfigSet.softwareIsShowRepairModule
                                                    || ConfigSet.getGlobalConfParaS("webServicesEnabled", "0") !== "1"
                    text: qsTr("Check model")
                    visible: offered
                    height: offered ? implicitHeight : 0
                    onTriggered: IconContainerManage.doOperation("Repair", "detectTriangle")
                }
                VxMenuItem { objectName: "hollowItem"; text: qsTr("Hollow…"); onTriggered: IconContainerManage.doOperation("Prepare", "hollow") }
                VxMenuItem { objectName: "meshToolsItem"; text: qsTr("Mesh tools…"); onTriggered: meshEditPanel.open() }
                VxMenuItem { objectName: "surfaceBlurItem"; text: qsTr("Surface blur…"); onTriggered: IconContainerManage.doOperation("Prepare", "surfaceBlur") }
                VxMenuItem { objectName: "tagDesignerItem"; text: qsTr("Tag designer…"); onTriggered: tagDesignerPanel.open() }
                VxMenuItem { objectName: "sculptItem"; text: qsTr("Sculpt…"); onTriggered: sculptPanel.open() }
            }
        }
        TopMenuButton {
            objectName: "printerMenu"
            text: qsTr("Printer")
            menu: VxMenu {
                VxMenuItem { objectName: "printerSettingsItem"; text: qsTr("Printer settings…"); onTriggered: CurrentMachinePara.dialogVisible = true }
                VxMenuItem { text: qsTr("Import printer settings…"); onTriggered: MyFileDialog.show("import_machine_cfg") }
                VxMenuItem { objectName: "pluginsItem"; text: qsTr("Plugins…"); onTriggered: PluginManager.pluginUiVisible = true }
                MenuSeparator {}
                VxMenuItem { objectName: "multiProfileItem"; text: qsTr("Multi-profile slicing…"); onTriggered: DialogManage.dialogMultiProfileSliceVisible = true }
                VxMenuItem { objectName: "printTimeItem"; text: qsTr("Print time compensation…"); onTriggered: DialogManage.printTimeSettingDialogVisible = true }
                VxMenuItem { objectName: "slicerOptionItem"; text: qsTr("Slicer options…"); onTriggered: DialogManage.dialogSlicerOptionVisible = true }
                VxMenuItem { objectName: "maskPictureItem"; text: qsTr("LCD mask picture…"); onTriggered: DialogManage.maskSettingDialogVisible = true }
            }
        }
        TopMenuButton {
            objectName: "supportsMenu"
            text: qsTr("Supports")
            menu: VxMenu {
                VxMenuItem {
                    objectName: "supportSettingsItem"
                    text: qsTr("Support settings…")
                    onTriggered: SupportPara.showSupportParaWinVisibleCtrl = true
                }
                VxMenuItem {
                    objectName: "supportModeItem"
                    text: WindowOpPara.isSupportMode ? qsTr("Leave support mode") : qsTr("Support mode")
                    onTriggered: WindowOpPara.setSupportMode(!WindowOpPara.isSupportMode)
                }
                VxMenuItem {
                    objectName: "autoSupportItem"
                    text: qsTr("Auto support")
                    // The models are prepared on entering support mode; the
                    // run is queued behind that.
                    onTriggered: {
                        if (!WindowOpPara.isSupportMode)
                            WindowOpPara.setSupportMode(true)
                        SupportSet.tryToAutoSupport(true)
                    }
                }
                VxMenuItem { objectName: "autoOrientItem"; text: qsTr("Orient automatically"); onTriggered: DialogManage.applyAutoOrientation(0) }
                VxMenuItem { objectName: "autoOrientDialogItem"; text: qsTr("Orientation options…"); onTriggered: IconContainerManage.doOperation("Prepare", "autoOrientation") }
                VxMenuItem { objectName: "suspendedSupportItem"; text: qsTr("Support suspended regions…"); onTriggered: IconContainerManage.doOperation("Support", "SuspendedSupport") }
                VxMenuItem { objectName: "detectSuspendItem"; text: qsTr("Show suspended regions"); onTriggered: DialogManage.applyDetectSuspend() }
                VxMenuItem { objectName: "autoAvoidItem"; text: qsTr("Move colliding models apart"); onTriggered: ToolsProxy.doOperation("autoAvoid", "", "") }
                VxMenuItem { objectName: "symmetrySearchItem"; text: qsTr("Find mirror lines"); onTriggered: ToolsProxy.doOperation("symmetrySupport", "auto", "") }
                VxMenuItem { objectName: "collisionItem"; text: qsTr("Check collisions"); onTriggered: IconContainerManage.doOperation("Analyze/Measure", "collisionDetection") }
                VxMenuItem {
                    objectName: "supportKeysItem"
                    text: qsTr("Support mode keys")
                    checkable: true
                    checked: DialogManage.dialogSupportShortcutHelpVisible
                    onToggled: {
                        DialogManage.dialogSupportShortcutHelpVisible = checked
                        ConfigSet.setGlobalConfParaS("visibilitySupportShotcutHelp", checked ? "1" : "0")
                    }
                }
            }
        }
        TopMenuButton {
            objectName: "accountMenu"
            text: qsTr("Account")
            menu: VxMenu {
                VxMenuItem {
                    objectName: "webServicesItem"
                    text: qsTr("Use the web services")
                    checkable: true
                    checked: ConfigSet.getGlobalConfParaS("webServicesEnabled", "0") === "1"
                    onToggled: ConfigSet.setGlobalConfParaS("webServicesEnabled", checked ? "1" : "0")
                }
                VxMenuItem {
                    objectName: "feedbackItem"
                    text: qsTr("Send usage reports")
                    checkable: true
                    checked: GlobalPara.enableFeedBack
                    onToggled: GlobalPara.enableFeedBack = checked
                }
                VxMenuItem { objectName: "signInItem"; text: qsTr("Sign in…"); onTriggered: UserLogin.visible = true }
                VxMenuItem {
                    objectName: "checkUpdateItem"
                    text: qsTr("Check for updates…")
                    onTriggered: { CheckUpdate.uiVisible = true; CheckUpdate.doOperation("", "") }
                }
            }
        }
        TopMenuButton {
            objectName: "languageMenu"
            text: qsTr("Language")
            menu: VxMenu {
                id: languageMenu
                Instantiator {
                    model: LanguageSel
                    delegate: MenuItem {
                        objectName: "language_" + index
                        text: languageName
                        checkable: true
                        checked: index === LanguageSel.currentIndex
                        onTriggered: LanguageSel.currentIndex = index
                    }
                    onObjectAdded: languageMenu.insertItem(index, object)
                    onObjectRemoved: languageMenu.removeItem(object)
                }
                MenuSeparator {}
                VxMenuItem {
                    objectName: "fixTranslationItem"
                    text: qsTr("Fix Translation")
                    onTriggered: { EditPo.initFromPo(); DialogManage.dialogEditPoVisible = true }
                }
            }
        }
        TopMenuButton { objectName: "commandsMenu"; text: qsTr("Tools"); menu: CommandsMenu {} }
        TopMenuButton {
            objectName: "helpMenu"
            text: qsTr("Help")
            menu: VxMenu {
                VxMenuItem { objectName: "settingsItem"; text: qsTr("Settings…"); onTriggered: IconContainerManage.doOperation("Setting/Help", "setting") }
                VxMenuItem { objectName: "shortcutItem"; text: qsTr("Shortcuts…"); onTriggered: DialogManage.dialogShortcutVisible = true }
                VxMenuItem { objectName: "debugUiItem"; text: qsTr("Debug UI"); onTriggered: DebugInfoModel.uiVisible = true }
                VxMenuItem { objectName: "openLogItem"; text: qsTr("Open the log folder"); onTriggered: IconContainerManage.doOperation("Setting/Help", "openLog") }
                MenuSeparator {}
                VxMenuItem { objectName: "aboutItem"; text: qsTr("About…"); onTriggered: IconContainerManage.doOperation("Setting/Help", "aboutVexilPro") }
            }
        }
    }

    // The mesh tools pick and brush parts in the middle of the view, and are
    // as wide as half of it: they open below the dock bar over the model
    // list, which they do not need, and leave the view free. The other
    // panels of the menus open there too, so that the dock bar stays usable.
    readonly property real toolPanelX: VxStyle.size("gapWide")
    readonly property real toolPanelY: (window ? window.viewTop : bar.height) + VxStyle.size("gapWide")
    MeshEditPanel { id: meshEditPanel; y: bar.toolPanelY; x: bar.toolPanelX; selectPainter: bar.window.selectPainter }
    PluginPanel { y: bar.toolPanelY; x: bar.toolPanelX }
    PluginFailureNotice { y: bar.toolPanelY; x: bar.toolPanelX }
    TagDesignerPanel { id: tagDesignerPanel; y: bar.toolPanelY; x: bar.toolPanelX }
    SculptPanel { id: sculptPanel; y: bar.toolPanelY; x: bar.toolPanelX }
    LayoutSettingsPanel { id: layoutSettingsPanel; y: bar.toolPanelY; x: bar.toolPanelX }

    // Shown while the maker's feature switch asks for it: where the other
    // edition can be had (the update panel, which offers the downloads).
    VxButton {
        objectName: "proEditionLink"
        anchors { left: menus.right; leftMargin: VxStyle.size("gapLarge"); verticalCenter: parent.verticalCenter }
        visible: PcInfo.isProUIshow
        vertical: false
        text: qsTr("Professional edition")
        onClicked: { CheckUpdate.uiVisible = true; CheckUpdate.doOperation("", "") }
    }

    Text {
        anchors.centerIn: parent
        text: WindowOpPara.softwareVersion
        color: VxStyle.topBarText
        font.pixelSize: VxStyle.fontSize("small")
    }

    Row {
        anchors { right: parent.right; rightMargin: VxStyle.size("gapSmall"); verticalCenter: parent.verticalCenter }
        visible: PcInfo.isWindows
        spacing: VxStyle.size("gapTiny")
        VxButton { vertical: false; text: "–"; onClicked: bar.window.showMinimized() }
        VxButton {
            vertical: false
            iconSource: bar.window.visibility === Window.Maximized ? "qrc:/images/maxBtn.svg" : "qrc:/images/maxBtn0.svg"
            iconSize: VxStyle.size("topBarIconSize")
            onClicked: bar.toggleMaximised()
        }
        VxButton { vertical: false; text: "✕"; onClicked: WindowOpPara.tryToClose() }
    }
}
