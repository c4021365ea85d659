import QtQuick 2.15

Text {
    color: VxStyle.text
    // The default link blue is unreadable on the dark panels.
    linkColor: VxStyle.link
    font.pixelSize: VxStyle.fontPixels
    font.family: VxStyle.fontFamily
    elide: Text.ElideRight
}
