import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import Vexil 1.0
import "../component"

// The bar above everything: the program's menus and its title. On a
// frameless window it also moves the window and carries its buttons.
Rectangle {
    id: bar
    property Window window
    color: "#3d3d3d"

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
        anchors { left: parent.left; leftMargin: 6 * T_r; verticalCenter: parent.verticalCenter }
        spacing: 2 * T_r

        TopMenuButton {
            text: qsTr("File")
            menu: Menu {
                MenuItem { text: qsTr("Open…"); onTriggered: bar.openFiles() }
                MenuItem { text: qsTr("Open project…"); onTriggered: MyFileDialog.show("load_proj") }
                MenuSeparator {}
                MenuItem { text: qsTr("Save project…"); onTriggered: MyFileDialog.show("save_proj") }
                MenuItem { text: qsTr("Export models…"); onTriggered: MyFileDialog.show("save_as") }
                MenuItem {
                    text: qsTr("Export slice file…")
                    enabled: WindowOpPara.uiMode === "preview"
                    onTriggered: bar.exportSliceFile()
                }
                MenuSeparator {}
                MenuItem { text: qsTr("Quit"); onTriggered: WindowOpPara.tryToClose() }
            }
        }
        TopMenuButton {
            objectName: "editMenu"
            text: qsTr("Edit")
            menu: Menu {
                MenuItem { objectName: "undoItem"; text: qsTr("Undo"); onTriggered: ToolsProxy.undoOperation() }
                MenuItem { text: qsTr("Redo"); onTriggered: ToolsProxy.redoOperation() }
                MenuSeparator {}
                MenuItem { text: qsTr("Select all"); onTriggered: LoadedFileListModel.bSelectAll = true }
                MenuItem { text: qsTr("Delete selected"); onTriggered: LoadedFileListModel.deleteSelectedModel() }
                MenuItem { text: qsTr("Clear plate"); onTriggered: LoadedFileListModel.deleteAllModels() }
            }
        }
        TopMenuButton {
            objectName: "viewMenu"
            text: qsTr("View")
            menu: Menu {
                MenuItem { text: qsTr("Home"); onTriggered: WindowOpPara.setViewAxis("home") }
                MenuItem { text: qsTr("Front"); onTriggered: WindowOpPara.setViewAxis("front") }
                MenuItem { text: qsTr("Top"); onTriggered: WindowOpPara.setViewAxis("top") }
                MenuItem { text: qsTr("Left"); onTriggered: WindowOpPara.setViewAxis("left") }
                MenuSeparator {}
                MenuItem {
                    text: qsTr("Perspective")
                    checkable: true
                    checked: WindowOpPara.get_perspective()
                    onTriggered: WindowOpPara.switchPerspective()
                }
                MenuSeparator {}
                MenuItem { objectName: "screenShotMenu"; text: qsTr("Screenshot"); onTriggered: ScreenShot.grabToImage() }
                MenuItem { objectName: "recordMenu"; text: qsTr("Record animation…"); onTriggered: bar.window.screenCapture.recordPanelOpen = true }
                MenuSeparator {}
                MenuItem { objectName: "measureSizeItem"; text: qsTr("Measure model size"); onTriggered: bar.window.measurePainter.switchMode("displaySize") }
                MenuItem { objectName: "measureTwoPointsItem"; text: qsTr("Measure between two points"); onTriggered: bar.window.measurePainter.switchMode("twoPointDistance") }
                MenuItem { objectName: "measurePointPlaneItem"; text: qsTr("Measure from point to plane"); onTriggered: bar.window.measurePainter.switchMode("pointToPlaneDistance") }
                MenuItem { objectName: "measurePlanesItem"; text: qsTr("Measure between parallel planes"); onTriggered: bar.window.measurePainter.switchMode("parallelPlaneDistance") }
            }
        }
        TopMenuButton {
            objectName: "layoutMenuButton"
            text: qsTr("Layout")
            menu: LayoutMenu {}
        }
        TopMenuButton {
            objectName: "meshMenu"
            text: qsTr("Mesh")
            menu: Menu {
                MenuItem { text: qsTr("Check model"); onTriggered: ToolsProxy.doOperation("modelRepair", "modelRepairInit", "") }
                MenuItem { objectName: "meshToolsItem"; text: qsTr("Mesh tools…"); onTriggered: meshEditPanel.open() }
                MenuItem { objectName: "tagDesignerItem"; text: qsTr("Tag designer…"); onTriggered: tagDesignerPanel.open() }
            }
        }
        TopMenuButton {
            objectName: "printerMenu"
            text: qsTr("Printer")
            menu: Menu {
                MenuItem { text: qsTr("Printer settings…"); onTriggered: CurrentMachinePara.dialogVisible = true }
                MenuItem { text: qsTr("Import printer settings…"); onTriggered: MyFileDialog.show("import_machine_cfg") }
                MenuItem { objectName: "pluginsItem"; text: qsTr("Plugins…"); onTriggered: PluginManager.pluginUiVisible = true }
            }
        }
        TopMenuButton {
            objectName: "supportsMenu"
            text: qsTr("Supports")
            menu: Menu {
                MenuItem {
                    objectName: "supportSettingsItem"
                    text: qsTr("Support settings…")
                    onTriggered: SupportPara.showSupportParaWinVisibleCtrl = true
                }
                MenuItem {
                    objectName: "supportModeItem"
                    text: WindowOpPara.isSupportMode ? qsTr("Leave support mode") : qsTr("Support mode")
                    onTriggered: WindowOpPara.setSupportMode(!WindowOpPara.isSupportMode)
                }
                MenuItem {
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
                MenuItem { objectName: "autoOrientItem"; text: qsTr("Orient automatically"); onTriggered: DialogManage.applyAutoOrientation(0) }
                MenuItem { objectName: "detectSuspendItem"; text: qsTr("Show suspended regions"); onTriggered: DialogManage.applyDetectSuspend() }
                MenuItem { objectName: "autoAvoidItem"; text: qsTr("Move colliding models apart"); onTriggered: ToolsProxy.doOperation("autoAvoid", "", "") }
                MenuItem { objectName: "symmetrySearchItem"; text: qsTr("Find mirror lines"); onTriggered: ToolsProxy.doOperation("symmetrySupport", "auto", "") }
            }
        }
        TopMenuButton {
            objectName: "accountMenu"
            text: qsTr("Account")
            menu: Menu {
                MenuItem {
                    objectName: "webServicesItem"
                    text: qsTr("Use the web services")
                    checkable: true
                    checked: ConfigSet.getGlobalConfParaS("webServicesEnabled", "0") === "1"
                    onToggled: ConfigSet.setGlobalConfParaS("webServicesEnabled", checked ? "1" : "0")
                }
                MenuItem { objectName: "signInItem"; text: qsTr("Sign in…"); onTriggered: UserLogin.visible = true }
                MenuItem {
                    objectName: "checkUpdateItem"
                    text: qsTr("Check for updates…")
                    onTriggered: { CheckUpdate.uiVisible = true; CheckUpdate.doOperation("", "") }
                }
            }
        }
    }

    MeshEditPanel { id: meshEditPanel; y: bar.height + 4 * T_r; x: 10 * T_r; selectPainter: bar.window.selectPainter }
    PluginPanel { y: bar.height + 4 * T_r; x: 10 * T_r }
    TagDesignerPanel { id: tagDesignerPanel; y: bar.height + 4 * T_r; x: 10 * T_r }

    Text {
        anchors.centerIn: parent
        text: WindowOpPara.softwareVersion
        color: "#c8c8c8"
        font.pixelSize: 12 * T_r
    }

    Row {
        anchors { right: parent.right; rightMargin: 4 * T_r; verticalCenter: parent.verticalCenter }
        visible: PcInfo.isWindows
        spacing: 2 * T_r
        VxButton { vertical: false; text: "–"; onClicked: bar.window.showMinimized() }
        VxButton {
            vertical: false
            iconSource: bar.window.visibility === Window.Maximized ? "qrc:/images/maxBtn.svg" : "qrc:/images/maxBtn0.svg"
            iconSize: 12 * T_r
            onClicked: bar.toggleMaximised()
        }
        VxButton { vertical: false; text: "✕"; onClicked: WindowOpPara.tryToClose() }
    }
}
