import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// Mirrors the selected models across the plane normal to an axis; with
// "Keep The Original Model" the unmirrored model stays beside the mirrored one.
ToolPanel {
    title: qsTr("Mirror")
    RowLayout {
        Repeater {
            model: ["X", "Y", "Z"]
            delegate: VxButton {
                objectName: "mirror" + modelData
                vertical: false
                text: qsTr("%1 mirror").arg(modelData)
                onClicked: ToolsProxy.doOperation("mirror", modelData.toLowerCase(), "")
            }
        }
    }
    VxCheckBox {
        id: keep
        objectName: "mirrorKeepModel"
        text: qsTr("Keep The Original Model")
        checked: CurrentModelPara.bMirrorKeepModel
        onToggled: CurrentModelPara.bMirrorKeepModel = checked
        contentItem: VxLabel { text: keep.text; leftPadding: keep.indicator.width + VxStyle.size("gap") }
    }
}
