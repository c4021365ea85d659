import QtQuick 2.15
import QtQuick.Controls 2.15

// A combo box in the window's colours: light text on the dark field, in the
// box and in its list.
ComboBox {
    id: box
    font.pixelSize: VxStyle.fontPixels
    font.family: VxStyle.fontFamily

    contentItem: Text {
        // The box's own right padding already leaves room for the arrow.
        leftPadding: 8 * VxStyle.s
        rightPadding: 1
        text: box.displayText
        font: box.font
        color: VxStyle.text
        opacity: box.enabled ? 1.0 : 0.5
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        implicitWidth: 120 * VxStyle.s
        implicitHeight: 28 * VxStyle.s
        color: VxStyle.field
        radius: 3 * VxStyle.s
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
        implicitHeight: Math.min(contentItem.implicitHeight + 2, 320 * VxStyle.s)
        padding: 1
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: box.popup.visible ? box.delegateModel : null
            currentIndex: box.highlightedIndex
            ScrollIndicator.vertical: ScrollIndicator {}
        }
        background: Rectangle { color: VxStyle.panel; border.color: VxStyle.panelEdge; radius: 3 * VxStyle.s }
    }
}
