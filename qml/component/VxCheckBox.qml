import QtQuick 2.15
import QtQuick.Controls 2.15

// A check box whose text is in the window's colours.
CheckBox {
    id: box
    font.pixelSize: VxStyle.fontPixels
    contentItem: Text {
        text: box.text
        font: box.font
        color: VxStyle.text
        opacity: box.enabled ? 1.0 : 0.5
        verticalAlignment: Text.AlignVCenter
        leftPadding: box.indicator.width + box.spacing
    }
}
