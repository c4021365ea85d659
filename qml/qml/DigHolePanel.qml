import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// Drain holes: shape, size and depth of the hole, its direction and whether
// the drilled-out plug stays as a model. "Add a hole" waits for a click on
// a model; every change is stored and handed to the drill at once.
ToolPanel {
    id: panel
    objectName: "digHolePanel"
    title: qsTr("Dig Hole")

    function shapeIndex() { return Math.max(0, Math.min(2, GlobalPara.digHoleType)) }
    function directionIndex() { return Math.max(0, Math.min(1, GlobalPara.digHolePerspective)) }
    function apply() {
        DigHoleOp.setDigHolePara(panel.shapeIndex(), GlobalPara.digHoleSize, GlobalPara.digHoleMaxDepth,
                                 GlobalPara.digHoleKeepHole, panel.directionIndex())
    }

    RowLayout {
        VxLabel { text: qsTr("Shape:") }
        VxComboBox {
            objectName: "digHoleShape"
            Layout.fillWidth: true
            model: [qsTr("Circle"), qsTr("Hexagon"), qsTr("Square")]
            currentIndex: panel.shapeIndex()
            onActivated: { GlobalPara.digHoleType = index; panel.apply() }
        }
    }
    VxField {
        objectName: "digHoleSize"
        Layout.fillWidth: true
        label: qsTr("Size:")
        unit: "mm"
        from: 0.1
        to: 100000
        value: GlobalPara.digHoleSize
        onCommitted: { GlobalPara.digHoleSize = value; panel.apply() }
    }
    VxField {
        objectName: "digHoleDepth"
        Layout.fillWidth: true
        label: qsTr("Depth:")
        unit: "mm"
        from: 0.1
        to: 100000
        value: GlobalPara.digHoleMaxDepth
        onCommitted: {
            // Typing back the shown (rounded) value is no change.
            if (Math.abs(Math.trunc(10000 * value) - Math.trunc(10000 * GlobalPara.digHoleMaxDepth)) <= 10)
                return
            GlobalPara.digHoleMaxDepth = value
            panel.apply()
        }
    }
    RowLayout {
        VxLabel { text: qsTr("Perpendicular to:") }
        VxComboBox {
            objectName: "digHoleDirection"
            Layout.fillWidth: true
            // Wide enough for "Screen" beside the long label.
            Layout.minimumWidth: VxStyle.size("digHoleFieldMinWidth")
            model: [qsTr("Model"), qsTr("Screen")]
            currentIndex: panel.directionIndex()
            onActivated: { GlobalPara.digHolePerspective = index; panel.apply() }
        }
    }
    VxCheckBox {
        objectName: "digHoleKeep"
        text: qsTr("Keep the hole")
        checked: GlobalPara.digHoleKeepHole
        onToggled: { GlobalPara.digHoleKeepHole = checked; panel.apply() }
    }
    VxCheckBox {
        objectName: "digHoleContinuous"
        text: qsTr("Dig hole continuously")
        checked: GlobalPara.digHoleConsecutive
        onToggled: { GlobalPara.digHoleConsecutive = checked; panel.apply() }
    }
    RowLayout {
        VxButton {
            objectName: "digHoleAdd"
            vertical: false
            accent: true
            text: qsTr("Add a hole")
            tip: qsTr("Press Esc or double-click the blank area to exit")
            onClicked: { panel.apply(); DigHoleOp.setDigHoleAppending() }
        }
        VxButton { vertical: false; text: qsTr("Close"); onClicked: DigHoleOp.clearDigHoldAppending() }
    }
}
