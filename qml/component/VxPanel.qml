import QtQuick 2.15

// The frame of a floating panel over the view.
Rectangle {
    color: VxStyle.panel
    radius: VxStyle.size("panelRadius")
    border.color: VxStyle.panelEdge
    border.width: 1
}
