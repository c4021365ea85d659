pragma Singleton
import QtQuick 2.15
import Vexil 1.0

// Colours, sizes and fonts of the window, from the current theme; the theme
// file names every entry used here. Each lookup reads the theme's revision
// (`Theme.objectName`, renewed by `reloadUI`), so that a reloaded or newly
// chosen theme reaches every binding that reads a colour or a size here.
QtObject {
    readonly property string revision: Theme.objectName

    function colour(name) {
        void revision // read, so that the binding that asks is evaluated again on a reload
        return Theme.getColor(name)
    }
    // A theme size by its role, times the display scale.
    function size(name) {
        void revision
        return Theme.getSize(name)
    }
    // A theme size in whole device pixels, not scaled: lines and marks that
    // must stay sharp at any display scale.
    function pixels(name) {
        void revision
        return Math.round(Theme.getSize(name) / Theme.r)
    }
    // A theme font's pixel size, times the display scale.
    function fontSize(name) {
        void revision
        return Theme.getFontPixel(name)
    }
    // A theme colour at the given opacity, for shades laid over other items.
    function tint(name, alpha) {
        const c = colour(name)
        return Qt.rgba(c.r, c.g, c.b, alpha)
    }
    // The theme's entries prefix0 … prefix(count - 1), in order.
    function series(prefix, count) {
        let colours = []
        for (let i = 0; i < count; ++i)
            colours.push(colour(prefix + i))
        return colours
    }

    readonly property color window: colour("windowBackground")
    readonly property color mainWindow: colour("mainWindow")
    readonly property color bar: colour("barBackground")
    readonly property color barEdge: colour("barBorder")
    readonly property color topBar: colour("topBar")
    readonly property color topBarText: colour("topBarText")
    readonly property color menuTitleText: colour("menuTitleText")
    readonly property color menuTitleHover: colour("menuTitleHover")
    readonly property color topSeparatorLight: colour("topSeparatorLight")
    readonly property color topSeparatorDark: colour("topSeparatorDark")
    readonly property color dockSeparatorLight: colour("dockSeparatorLight")
    readonly property color dockSeparatorDark: colour("dockSeparatorDark")
    readonly property color panel: colour("panelBackground")
    readonly property color panelEdge: colour("panelBorder")
    readonly property color field: colour("fieldBackground")
    readonly property color text: colour("textNormal")
    readonly property color dimText: colour("textDim")
    readonly property color hover: colour("hoverBackground")
    // A light film over a hovered button or list row.
    readonly property color hoverTint: tint("textHighlight", 0.08)
    readonly property color rowHoverTint: tint("textHighlight", 0.06)
    // Dims what lies under a busy list or the screen-capture frame.
    readonly property color busyShade: tint("shade", 0.6)
    readonly property color captureShade: tint("shade", 0.5)
    readonly property color accent: colour("accent")
    readonly property color accentText: colour("accentText")
    readonly property color link: colour("linkText")
    readonly property color warning: colour("warning")
    readonly property color error: colour("error")
    readonly property color previewBackground: colour("previewBackground")
    readonly property color sectionBackground: colour("sectionBackground")
    readonly property color sectionOutline: colour("sectionOutline")
    // The hatch of a section across x, y and z.
    readonly property var axes: [colour("axisX"), colour("axisY"), colour("axisZ")]
    readonly property color measureLabelBackground: colour("measureLabelBackground")
    readonly property color measureLabelText: colour("measureLabelText")
    readonly property color watermarkText: colour("watermarkText")
    readonly property color swatchEdge: colour("swatchEdge")
    readonly property color recordOn: colour("recordOn")
    readonly property color recordOff: colour("recordOff")
    // What a user picks from: a model's colour, the layer preview's two
    // colours and the screen-capture pen.
    readonly property var modelColours: series("modelColour", 12)
    readonly property var previewChoices: series("previewChoice", 12)
    readonly property var penColours: series("penColour", 5)
    readonly property real fontPixels: { void revision; return Theme.getFontPixel("default") }
    readonly property string fontFamily: { void revision; return Theme.getFontFamily("default") }
}
