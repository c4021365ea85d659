import QtQuick 2.15

// The frame of a floating panel over the view.
Rectangle {
    color: VxStyle.panel
    radius: 6 * T_r
    border.color: VxStyle.panelEdge
    border.width: 1
}
