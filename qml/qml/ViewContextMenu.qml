import QtQuick 2.15
import QtQuick.Controls 2.15
import Vexil 1.0
import "../component"

// The 3D view's right-button menu. The entries that name "this model" act on
// the model under the pointer when the menu opened; the others on the
// selection or on the whole plate.
VxMenu {
    id: menu
    objectName: "viewContextMenu"
    // The scene view item, which carries the actions.
    property Item scene

    VxMenuItem { objectName: "ctxSelect"; text: qsTr("Select"); onTriggered: menu.scene.rightMenuSelModelSlot() }
    VxMenuItem { objectName: "ctxUnselect"; text: qsTr("Unselect"); onTriggered: menu.scene.rightMenuUnSelModelSlot() }
    VxMenu {
        objectName: "ctxSelectionMenu"
        title: qsTr("Selection")
        VxMenuItem { objectName: "ctxInvertSelection"; text: qsTr("Invert selection"); onTriggered: menu.scene.rightMenuReverseSlot() }
        VxMenuItem { objectName: "ctxSelectAll"; text: qsTr("Select all"); shortcutText: "Ctrl+A"; onTriggered: menu.scene.rightMenuSelectAllSlot() }
        VxMenuItem { objectName: "ctxSelectNone"; text: qsTr("Select none"); onTriggered: menu.scene.rightMenuUnSelectAllSlot() }
    }
    MenuSeparator {}
    VxMenuItem { objectName: "ctxCopy"; text: qsTr("Copy and paste"); shortcutText: "Ctrl+V"; onTriggered: menu.scene.rightMenuCopyPasteSlot() }
    VxMenuItem { objectName: "ctxDelete"; text: qsTr("Delete selected"); shortcutText: "Del"; onTriggered: menu.scene.rightMenuDelModelSlot() }
    VxMenuItem { objectName: "ctxDeleteAll"; text: qsTr("Delete all"); onTriggered: menu.scene.rightMenuDelectAllSlot() }
    MenuSeparator {}
    VxMenuItem { objectName: "ctxHide"; text: qsTr("Hide"); onTriggered: menu.scene.rightMenuHideSlot() }
    VxMenuItem { objectName: "ctxHideOthers"; text: qsTr("Hide the others"); onTriggered: menu.scene.rightMenuHideOtherSlot() }
    VxMenuItem { objectName: "ctxShowAll"; text: qsTr("Show all"); onTriggered: menu.scene.rightMenuShowAllSlot() }
    MenuSeparator {}
    VxMenu {
        objectName: "ctxDisplayMenu"
        title: qsTr("Display")
        VxMenuItem { objectName: "ctxSolid"; text: qsTr("Solid"); onTriggered: menu.scene.rightMenuShowEntitySlot() }
        VxMenuItem { objectName: "ctxXRay"; text: qsTr("X-ray"); onTriggered: menu.scene.rightMenuShowPerspeSlot() }
        VxMenuItem { objectName: "ctxTriangles"; text: qsTr("Triangle edges"); onTriggered: menu.scene.rightMenuShowTriangleSlot() }
        VxMenuItem { objectName: "ctxWireframe"; text: qsTr("Wireframe"); onTriggered: menu.scene.rightMenuShowWireSlot() }
    }
    VxMenu {
        objectName: "ctxToolsMenu"
        title: qsTr("Tools")
        VxMenuItem { objectName: "ctxMove"; text: qsTr("Move"); onTriggered: menu.scene.rightMenuMoveSlot() }
        VxMenuItem { objectName: "ctxRotate"; text: qsTr("Rotate"); onTriggered: menu.scene.rightMenuRotateSlot() }
        VxMenuItem { objectName: "ctxScale"; text: qsTr("Scale"); onTriggered: menu.scene.rightMenuScaleSlot() }
        VxMenuItem { objectName: "ctxMirror"; text: qsTr("Mirror"); onTriggered: menu.scene.rightMenuMirrorSlot() }
    }
    VxMenu {
        objectName: "ctxViewMenu"
        title: qsTr("View")
        VxMenuItem { objectName: "ctxHomeView"; text: qsTr("Home"); shortcutText: "Shift+H"; onTriggered: menu.scene.rightMenuMainViewSlot() }
        VxMenuItem { objectName: "ctxFrontView"; text: qsTr("Front"); onTriggered: menu.scene.rightMenuFrontViewSlot() }
        VxMenuItem { objectName: "ctxBackView"; text: qsTr("Back"); onTriggered: menu.scene.rightMenuRearViewSlot() }
        VxMenuItem { objectName: "ctxLeftView"; text: qsTr("Left"); onTriggered: menu.scene.rightMenuLeftViewSlot() }
        VxMenuItem { objectName: "ctxRightView"; text: qsTr("Right"); onTriggered: menu.scene.rightMenuRightViewSlot() }
        VxMenuItem { objectName: "ctxTopView"; text: qsTr("Top"); onTriggered: menu.scene.rightMenuTopViewSlot() }
        VxMenuItem { objectName: "ctxBottomView"; text: qsTr("Bottom"); onTriggered: menu.scene.rightMenuBottomViewSlot() }
    }
    VxMenuItem { objectName: "ctxLight"; text: qsTr("Light position"); onTriggered: menu.scene.rightMenuLightPosSlot() }
    MenuSeparator {}
    VxMenuItem { objectName: "ctxSave"; text: qsTr("Save selected as project…"); onTriggered: menu.scene.rightMenuSaveSlot() }
    VxMenuItem { objectName: "ctxSaveAs"; text: qsTr("Export selected…"); onTriggered: menu.scene.rightMenuSaveAsSlot() }
}
