import QtQuick 2.15
import "../component"

// The lengths the measuring overlay found, each in a white box at the middle
// of its segment; the overlay moves them as the view turns.
Item {
    id: area
    property var labels: null
    visible: labels !== null && labels.bVisible

    Repeater {
        model: area.labels
        delegate: Rectangle {
            objectName: "measureLabel_" + index
            property string shown: showStr
            x: startX - 3 - border.width
            y: startY - height + border.width
            width: valueText.implicitWidth + VxStyle.pixels("measureLabelPadding") + 2 * border.width
            height: valueText.implicitHeight + VxStyle.pixels("measureLabelPadding")
            color: VxStyle.measureLabelBackground
            border.color: VxStyle.measureLabelText
            border.width: VxStyle.pixels("measureLabelOutline")
            Text {
                id: valueText
                objectName: "measureLabelText_" + index
                anchors.centerIn: parent
                text: showStr
                color: parent.border.color
                font.pixelSize: VxStyle.pixels("measureLabelFont")
            }
        }
    }
}
