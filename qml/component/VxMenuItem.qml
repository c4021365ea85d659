import QtQuick 2.15
import QtQuick.Controls 2.15

// A menu entry that shows its key beside its text.
MenuItem {
    id: item
    property string shortcutText: ""
    readonly property real indicatorPadding: checkable && indicator ? indicator.width + spacing : 0

    contentItem: Item {
        implicitWidth: item.indicatorPadding + label.implicitWidth
                       + (keys.text !== "" ? keys.implicitWidth + VxStyle.size("menuShortcutGap") : 0)
        implicitHeight: Math.max(label.implicitHeight, keys.implicitHeight)
        Text {
            id: label
            anchors { left: parent.left; leftMargin: item.indicatorPadding; verticalCenter: parent.verticalCenter }
            text: item.text
            font: item.font
            color: item.highlighted || item.down ? item.palette.highlightedText : item.palette.windowText
            opacity: item.enabled ? 1.0 : 0.4
        }
        Text {
            id: keys
            objectName: "shortcutText"
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            text: item.shortcutText
            font: item.font
            color: label.color
            opacity: item.enabled ? 0.6 : 0.3
        }
    }
}
