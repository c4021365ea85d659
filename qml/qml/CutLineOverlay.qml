import QtQuick 2.15
import "../component"

// The line along which a plane cut runs as seen on screen: once armed, one
// drag over the view draws it; it stays shown until the next one.
MouseArea {
    id: overlay
    property bool armed: false
    property bool hasLine: false
    property point from: Qt.point(0, 0)
    property point to: Qt.point(0, 0)
    signal drawn(point from, point to)

    enabled: armed
    cursorShape: armed ? Qt.CrossCursor : Qt.ArrowCursor
    preventStealing: true

    onPressed: {
        from = Qt.point(mouse.x, mouse.y)
        to = from
        hasLine = true
    }
    onPositionChanged: to = Qt.point(mouse.x, mouse.y)
    onReleased: {
        to = Qt.point(mouse.x, mouse.y)
        armed = false
        overlay.drawn(from, to)
    }

    Rectangle {
        objectName: "cutLine"
        visible: overlay.hasLine
        x: overlay.from.x
        y: overlay.from.y - height / 2
        width: Math.sqrt(Math.pow(overlay.to.x - overlay.from.x, 2) + Math.pow(overlay.to.y - overlay.from.y, 2))
        height: VxStyle.pixels("cutLineThickness")
        color: VxStyle.accent
        transform: Rotation {
            origin.x: 0
            origin.y: 1
            angle: Math.atan2(overlay.to.y - overlay.from.y, overlay.to.x - overlay.from.x) * 180 / Math.PI
        }
    }
}
