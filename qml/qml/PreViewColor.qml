import QtQuick 2.15
import QtQuick.Controls 2.15
import Vexil 1.0
import "../component"

// The two colours of the layer preview: grey 0 shows the background colour,
// grey 255 the foreground colour, the greys between them a blend.
Row {
    id: control
    objectName: "preViewColor"
    spacing: 12 * T_r

    Repeater {
        model: [{ "key": "bgColor", "label": qsTr("Background") }, { "key": "fgColor", "label": qsTr("Foreground") }]
        delegate: Row {
            id: entry
            readonly property string key: modelData.key
            spacing: 4 * T_r
            VxLabel { anchors.verticalCenter: parent.verticalCenter; text: modelData.label }
            AbstractButton {
                id: swatch
                objectName: "preViewColor_" + entry.key
                anchors.verticalCenter: parent.verticalCenter
                width: 24 * T_r
                height: 24 * T_r
                background: Rectangle { radius: 3 * T_r; color: WindowOpPara[entry.key]; border.color: VxStyle.swatchEdge }
                onClicked: choicePopup.open()
                Popup {
                    id: choicePopup
                    objectName: "preViewColorChoices_" + entry.key
                    y: swatch.height + 4 * T_r
                    padding: 6 * T_r
                    background: Rectangle { color: VxStyle.panel; border.color: VxStyle.panelEdge; radius: 3 * T_r }
                    contentItem: Grid {
                        columns: 6
                        spacing: 4 * T_r
                        Repeater {
                            model: VxStyle.previewChoices
                            delegate: AbstractButton {
                                objectName: "preViewColor_" + entry.key + "_" + index
                                width: 22 * T_r
                                height: 22 * T_r
                                background: Rectangle { radius: 2 * T_r; color: modelData; border.color: VxStyle.panelEdge }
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
