pragma Singleton
import QtQuick 2.15
import Vexil 1.0

// Colours and sizes of the window, taken from the current theme once; the
// theme file names every entry used here.
QtObject {
    readonly property real s: T_r
    readonly property color window: Theme.getColor("windowBackground")
    readonly property color bar: Theme.getColor("barBackground")
    readonly property color barEdge: Theme.getColor("barBorder")
    readonly property color panel: Theme.getColor("panelBackground")
    readonly property color panelEdge: Theme.getColor("panelBorder")
    readonly property color field: Theme.getColor("fieldBackground")
    readonly property color text: Theme.getColor("textNormal")
    readonly property color dimText: Theme.getColor("textDim")
    readonly property color hover: Theme.getColor("hoverBackground")
    readonly property color accent: Theme.getColor("accent")
    readonly property color accentText: Theme.getColor("accentText")
    readonly property color link: Theme.getColor("linkText")
    readonly property color warning: Theme.getColor("warning")
    readonly property real fontPixels: Theme.getFontPixel("default")
    readonly property string fontFamily: Theme.getFontFamily("default")
}
