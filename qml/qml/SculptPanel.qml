import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// Sculpting: while the panel is open, a click on a model raises or presses
// in its surface under the pointer with the brush set here.
VxDialog {
    id: panel
    objectName: "sculptPanel"
    title: qsTr("Sculpt")
    // Over the window's other content as the menus' panels are, under the
    // menus and the lists that open from its own fields.
    parent: Overlay.overlay
    z: -1
    width: implicitWidth
    visible: false
    onClosed: close()
    readonly property real fieldLabelWidth: VxStyle.size("sculptPanelLabelWidth")

    onVisibleChanged: WindowOpPara.setModelEditMode(visible)

    VxField {
        objectName: "sculptSize"
        Layout.fillWidth: true
        labelWidth: panel.fieldLabelWidth
        label: qsTr("Size")
        unit: "mm"
        from: 0.1
        to: 100
        value: GlobalPara.editBrushSize
        onCommitted: GlobalPara.editBrushSize = value
    }
    VxField {
        objectName: "sculptHeight"
        Layout.fillWidth: true
        labelWidth: panel.fieldLabelWidth
        label: qsTr("Height")
        unit: "mm"
        from: 0.01
        to: 100
        value: GlobalPara.editBrushHeight
        onCommitted: GlobalPara.editBrushHeight = value
    }
    VxCheckBox {
        objectName: "sculptRaise"
        text: qsTr("Raise the surface")
        checked: GlobalPara.editBrushPop
        onToggled: GlobalPara.editBrushPop = checked
    }
}
