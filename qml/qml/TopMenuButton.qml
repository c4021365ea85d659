import QtQuick 2.15
import QtQuick.Controls 2.15
import "../component"

// One menu title of the top bar; its menu opens below it.
AbstractButton {
    id: title
    property Menu menu
    hoverEnabled: true
    implicitWidth: label.implicitWidth + 2 * VxStyle.size("gapMedium")
    implicitHeight: VxStyle.size("topMenuHeight")
    background: Rectangle {
        radius: VxStyle.size("radius")
        color: title.hovered || (title.menu && title.menu.visible) ? VxStyle.menuTitleHover : "transparent"
    }
    contentItem: Text {
        id: label
        text: title.text
        color: VxStyle.menuTitleText
        font.pixelSize: VxStyle.fontSize("small")
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    onClicked: menu.popup(title, 0, title.height)
}
