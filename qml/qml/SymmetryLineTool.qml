import QtQuick 2.15
import Vexil 1.0
import "../component"

// Draws the line of a mirror-line search by hand: while active, a drag over
// the 3D view shows the line and its release hands both ends (view pixels)
// to the line-drawing state "symmetricalSupport", which searches the mirror
// line nearest to it. One line per activation; Escape gives up.
Item {
    id: tool
    objectName: "symmetryLineTool"
    property bool active: false
    visible: active
    focus: active

    function start() {
        DialogManage.setCurrentCutState("symmetricalSupport")
        active = true
        forceActiveFocus()
    }
    function stop() {
        active = false
        DialogManage.setCurrentCutState("")
        area.from = Qt.point(0, 0)
        area.to = Qt.point(0, 0)
        line.requestPaint()
    }

    Keys.onEscapePressed: stop()
    // Leaving support mode ends the drawing.
    readonly property bool allowed: WindowOpPara.isSupportMode
    onAllowedChanged: if (!allowed && active) stop()

    MouseArea {
        id: area
        objectName: "symmetryLineArea"
        anchors.fill: parent
        property point from: Qt.point(0, 0)
        property point to: Qt.point(0, 0)
        onPressed: { from = Qt.point(mouse.x, mouse.y); to = from; line.requestPaint() }
        onPositionChanged: { to = Qt.point(mouse.x, mouse.y); line.requestPaint() }
        onReleased: {
            to = Qt.point(mouse.x, mouse.y)
            // A click without a drag draws no line.
            if (Math.abs(to.x - from.x) + Math.abs(to.y - from.y) >= 4)
                DialogManage.setCutLineCoordinate(Math.round(from.x), Math.round(from.y),
                                                  Math.round(to.x), Math.round(to.y))
            tool.stop()
        }
    }

    Canvas {
        id: line
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            if (area.from.x === area.to.x && area.from.y === area.to.y)
                return
            ctx.strokeStyle = VxStyle.accent
            ctx.lineWidth = 2
            ctx.beginPath()
            ctx.moveTo(area.from.x, area.from.y)
            ctx.lineTo(area.to.x, area.to.y)
            ctx.stroke()
        }
    }

    VxLabel {
        anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: VxStyle.size("symmetryHintTop") }
        text: qsTr("Draw a line across the model along its mirror plane")
    }
}
