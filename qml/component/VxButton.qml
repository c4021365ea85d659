import QtQuick 2.15
import QtQuick.Controls 2.15

// A flat tool button: an icon over a short label (or the label alone), with
// a hover shade, a checked state and a tooltip.
AbstractButton {
    id: button
    property url iconSource: ""
    property string tip: ""
    property bool accent: false
    property bool vertical: true
    property real iconSize: VxStyle.size("buttonIconSize")
    // Rows of a list start their text at the left, as lists read.
    property int alignment: Qt.AlignHCenter

    implicitWidth: Math.max(vertical ? VxStyle.size("verticalButtonWidth") : 0, content.implicitWidth + VxStyle.size("gapLarge"))
    implicitHeight: content.implicitHeight + VxStyle.size("gapWide")
    hoverEnabled: true
    opacity: enabled ? 1.0 : 0.4
    // The press took the keys, which ends typing in a field; they go on to
    // where they act, so that the next key is not a click of this button.
    // Not before the release: a button that loses the keys while pressed
    // lets the press go.
    function passKeysOn() {
        if (activeFocus && focusReason === Qt.MouseFocusReason)
            VxKeys.takeBack(button)
    }
    onReleased: passKeysOn()
    onCanceled: passKeysOn()

    ToolTip.visible: tip !== "" && hovered
    ToolTip.delay: 600
    ToolTip.text: tip

    background: Rectangle {
        radius: VxStyle.size("filletStyleSize")
        color: button.accent ? (button.down ? Qt.darker(VxStyle.accent, 1.2) : VxStyle.accent)
                             : (button.checked || button.down ? VxStyle.hover
                                                              : (button.hovered ? VxStyle.hoverTint : "transparent"))
        border.color: button.checked && !button.accent ? VxStyle.accent : "transparent"
    }

    contentItem: Item {
        Grid {
            id: content
            objectName: "buttonContent"
            x: button.alignment === Qt.AlignLeft ? VxStyle.size("gap") : (parent.width - width) / 2
            anchors.verticalCenter: parent.verticalCenter
            columns: button.vertical ? 1 : 2
            spacing: VxStyle.size("gapSmall")
            horizontalItemAlignment: Grid.AlignHCenter
            verticalItemAlignment: Grid.AlignVCenter
            Image {
                visible: button.iconSource.toString() !== ""
                source: button.iconSource
                width: button.iconSize
                height: button.iconSize
                sourceSize: Qt.size(width, height)
            }
            Text {
                visible: button.text !== ""
                text: button.text
                color: button.accent ? VxStyle.accentText : VxStyle.text
                font.pixelSize: VxStyle.fontPixels
                font.family: VxStyle.fontFamily
                font.bold: button.accent
            }
        }
    }
}
