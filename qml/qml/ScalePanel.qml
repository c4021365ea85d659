import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

ToolPanel {
    title: qsTr("Scale")
    Repeater {
        model: [["X", "x"], ["Y", "y"], ["Z", "z"]]
        delegate: RowLayout {
            Layout.fillWidth: true
            readonly property string axis: modelData[1]
            VxField {
                Layout.fillWidth: true
                objectName: "scaleRatio" + modelData[0]
                label: modelData[0]; unit: "%"
                value: CurrentModelPara["scale" + modelData[0]]
                onCommitted: ToolsProxy.doOperation("scale", axis + "ratio", String(value))
            }
            VxField {
                Layout.fillWidth: true
                objectName: "scaleSize" + modelData[0]
                unit: "mm"
                value: CurrentModelPara["size" + modelData[0]]
                onCommitted: ToolsProxy.doOperation("scale", axis + "size", String(value))
            }
        }
    }
    VxCheckBox {
        id: lock
        objectName: "scaleLock"
        text: qsTr("Keep proportions")
        checked: true
        onToggled: CurrentModelPara.setScaleLock(checked)
        Component.onCompleted: CurrentModelPara.setScaleLock(checked)
        contentItem: VxLabel { text: lock.text; leftPadding: lock.indicator.width + VxStyle.size("gap") }
    }
    RowLayout {
        VxButton { vertical: false; text: qsTr("Fit the printer"); onClicked: CurrentModelPara.scaleToFit() }
        VxButton {
            objectName: "scaleReset"
            vertical: false
            text: qsTr("Reset")
            // Each axis on its own, so the lock cannot leave one scaled.
            onClicked: {
                ToolsProxy.doOperation("scale", "xRatio", "100")
                ToolsProxy.doOperation("scale", "yRatio", "100")
                ToolsProxy.doOperation("scale", "zRatio", "100")
            }
        }
    }
}
