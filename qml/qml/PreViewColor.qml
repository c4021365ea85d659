import QtQuick 2.15
import QtQuick.Controls 2.15
import Vexil 1.0
import "../component"

// The two colours of the layer preview: grey 0 shows the background colour,
// grey 255 the foreground colour, the greys between them a blend.
Row {
    id: control
    objectName: "preViewColor"
    spacing: VxStyle.size("gapLarge")

    Repeater {
        model: [{ "key": "bgColor", "label": qsTr("Background") }, { "key": "fgColor", "label": qsTr("Foreground") }]
        delegate: Row {
            id: entry
            readonly property string key: modelData.key
            spacing: VxStyle.size("gapSmall")
            VxLabel { anchors.verticalCenter: parent.verticalCenter; text: modelData.label }
            AbstractButton {
                id: swatch
                objectName: "preViewColor_" + entry.key
                anchors.verticalCenter: parent.verticalCenter
                width: VxStyle.size("previewSwatchSize")
                height: VxStyle.size("previewSwatchSize")
                background: Rectangle { radius: VxStyle.size("radius"); color: WindowOpPara[entry.key]; border.color: VxStyle.swatchEdge }
                onClicked: choicePopup.open()
                VxPopup {
                    id: choicePopup
                    objectName: "preViewColorChoices_" + entry.key
                    y: swatch.height + VxStyle.size("gapSmall")
                    contentItem: Grid {
                        columns: 6
                        spacing: VxStyle.size("gapSmall")
                        Repeater {
                            model: VxStyle.previewChoices
                            delegate: AbstractButton {
                                objectName: "preViewColor_" + entry.key + "_" + index
                                width: VxStyle.size("previewChoiceSize")
                                height: VxStyle.size("previewChoiceSize")
                                background: Rectangle { radius: VxStyle.size("radiusSmall"); color: modelData; border.color: VxStyle.panelEdge }
                                onClicked: {
                                    WindowOpPara[entry.key] = modelData
                                    choicePopup.close()
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
