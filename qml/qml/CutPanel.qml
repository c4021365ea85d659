import QtQuick 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import Vexil 1.0
import "../component"

// Cuts the current model (or every selected one) in two by a plane square
// to one axis, at a height or offset typed in millimetres, or by the plane
// seen edge-on along a line drawn over the view.
ToolPanel {
    id: panel
    title: qsTr("Plane cut")
    property int axis: 2
    readonly property bool byLine: axis === 3

    // The plane the view shows is the one the chosen axis and position give.
    function showPlane() { DialogManage.setCutFace(panel.axis, position.value) }
    onAxisChanged: showPlane()
    onVisibleChanged: {
        if (visible)
            showPlane()
        else
            lineOverlay.armed = false
    }

    // The axis the cutting plane stands square to.
    RowLayout {
        VxButton {
            objectName: "cutAxisX"; vertical: false; text: "X"
            checked: panel.axis === 0; onClicked: panel.axis = 0
        }
        VxButton {
            objectName: "cutAxisY"; vertical: false; text: "Y"
            checked: panel.axis === 1; onClicked: panel.axis = 1
        }
        VxButton {
            objectName: "cutAxisZ"; vertical: false; text: "Z"
            checked: panel.axis === 2; onClicked: panel.axis = 2
        }
        VxButton {
            objectName: "cutAxisLine"; vertical: false; text: qsTr("Line")
            tip: qsTr("Cut along a line drawn over the view")
            checked: panel.byLine; onClicked: panel.axis = 3
        }
    }
    VxButton {
        objectName: "cutDrawLine"
        visible: panel.byLine
        vertical: false
        checked: lineOverlay.armed
        text: lineOverlay.armed ? qsTr("Drag over the view…") : qsTr("Draw the line")
        onClicked: lineOverlay.armed = !lineOverlay.armed
    }
    VxField {
        id: position
        visible: !panel.byLine
        objectName: "cutPosition"
        Layout.fillWidth: true
        label: qsTr("At")
        unit: "mm"
        value: 0
        onCommitted: {
            position.value = value
            panel.showPlane()
        }
    }
    RowLayout {
        VxButton {
            objectName: "cutApply"
            vertical: false
            accent: true
            text: qsTr("Cut")
            enabled: !panel.byLine || DialogManage.bCutReady
            onClicked: {
                panel.showPlane()
                DialogManage.applyCutLine()
            }
        }
        VxButton { objectName: "cutClose"; vertical: false; text: qsTr("Close"); onClicked: DialogManage.dialogCutVisible = false }
    }

    CutLineOverlay {
        id: lineOverlay
        objectName: "cutLineOverlay"
        // Over the whole window, whose coordinates are the view's.
        parent: panel.Window.contentItem
        anchors.fill: parent
        z: 40
        visible: panel.visible && panel.byLine
        onDrawn: DialogManage.setCutLineCoordinate(Math.round(from.x), Math.round(from.y),
                                                   Math.round(to.x), Math.round(to.y))
    }
}
