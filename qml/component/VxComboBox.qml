import QtQuick 2.15
import QtQuick.Controls 2.15

// A combo box in the window's colours: light text on the dark field, in the
// box and in its list.
ComboBox {
    id: box
    font.pixelSize: VxStyle.fontPixels
    font.family: VxStyle.fontFamily
    // Opened by a click, the box keeps the keys while its list is open, for
    // choosing with the arrows; once closed they go on to where they act, or
    // the next arrow key would change the choice.
    Connections {
        target: box.popup
        function onClosed() {
            if (box.activeFocus && box.focusReason === Qt.MouseFocusReason)
                VxKeys.takeBack(box)
        }
    }

    contentItem: Text {
        // The box's own right padding already leaves room for the arrow.
        leftPadding: VxStyle.size("gapMedium")
        rightPadding: 1
        text: box.displayText
        font: box.font
        color: VxStyle.text
        opacity: box.enabled ? 1.0 : 0.5
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    // The style's own arrow is dark on the dark field: the box read as a
    // text field, or as switched off.
    indicator: Canvas {
        objectName: "comboArrow"
        property color color: VxStyle.text
        x: box.mirrored ? box.padding : box.width - width - box.padding
        y: box.topPadding + (box.availableHeight - height) / 2
        width: VxStyle.size("comboIndicatorWidth")
        height: VxStyle.size("comboIndicatorHeight")
        opacity: box.enabled ? 1.0 : 0.5
        onColorChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            const half = height / 2
            ctx.reset()
            ctx.fillStyle = String(color)
            ctx.beginPath()
            ctx.moveTo(width / 2 - half, half / 2)
            ctx.lineTo(width / 2 + half, half / 2)
            ctx.lineTo(width / 2, half * 1.5)
            ctx.closePath()
            ctx.fill()
        }
    }
    background: Rectangle {
        implicitWidth: VxStyle.size("comboWidth")
        implicitHeight: VxStyle.size("fieldHeight")
        color: VxStyle.field
        radius: VxStyle.size("radius")
        border.color: box.activeFocus || box.popup.visible ? VxStyle.accent : VxStyle.panelEdge
    }
    delegate: ItemDelegate {
        id: entry
        width: box.width
        highlighted: box.highlightedIndex === index
        // On the entry itself, as a plain combo's entries have it: what reads
        // the list (accessibility, tests) finds each entry by its text.
        text: box.textRole ? (Array.isArray(box.model) ? modelData[box.textRole] : model[box.textRole]) : modelData
        contentItem: Text {
            text: entry.text
            font: box.font
            color: VxStyle.text
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle { color: highlighted ? VxStyle.hover : VxStyle.panel }
    }
    popup: Popup {
        y: box.height
        width: box.width
        implicitHeight: Math.min(contentItem.implicitHeight + topPadding + bottomPadding, VxStyle.size("popupMaxHeight"))
        padding: 1
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: box.popup.visible ? box.delegateModel : null
            currentIndex: box.highlightedIndex
            ScrollIndicator.vertical: ScrollIndicator {}
        }
        background: Rectangle { color: VxStyle.panel; border.color: VxStyle.panelEdge; radius: VxStyle.size("radius") }
    }
}
