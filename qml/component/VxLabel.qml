import QtQuick 2.15

Text {
    color: VxStyle.text
    font.pixelSize: VxStyle.fontPixels
    font.family: VxStyle.fontFamily
    elide: Text.ElideRight
}
