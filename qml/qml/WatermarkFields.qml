import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "../component"

// The user's watermark lines of a recording, each with its box.
ColumnLayout {
    property var watermark: null
    visible: watermark !== null
    spacing: VxStyle.size("gapSmall")

    Repeater {
        model: [["dateOn", "dateText", qsTr("Date")], ["authorOn", "authorText", qsTr("Author")], ["freeOn", "freeText", qsTr("Text")]]
        RowLayout {
            VxCheckBox {
                objectName: "watermark_" + modelData[0]
                text: modelData[2]
                Layout.preferredWidth: VxStyle.size("watermarkFieldWidth")
                checked: watermark ? watermark[modelData[0]] : false
                onToggled: watermark[modelData[0]] = checked
            }
            VxTextField {
                Layout.fillWidth: true
                text: watermark ? watermark[modelData[1]] : ""
                onEditingFinished: watermark[modelData[1]] = text
            }
        }
    }
}
