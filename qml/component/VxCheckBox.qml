import QtQuick 2.15
import QtQuick.Controls 2.15

// A check box whose text is in the window's colours.
CheckBox {
    id: box
    font.pixelSize: VxStyle.fontPixels
    // As a button's click: typing ends, and the keys go on to where they act.
    function passKeysOn() {
        if (activeFocus && focusReason === Qt.MouseFocusReason)
            VxKeys.takeBack(box)
    }
    onReleased: passKeysOn()
    onCanceled: passKeysOn()
    contentItem: Text {
        text: box.text
        font: box.font
        color: VxStyle.text
        opacity: box.enabled ? 1.0 : 0.5
        verticalAlignment: Text.AlignVCenter
        leftPadding: box.indicator.width + box.spacing
    }
}
