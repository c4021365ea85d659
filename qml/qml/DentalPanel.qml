import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// The dental tools: arranging arches on the plate, closing a model at its
// flat bottom, finding the teeth line of an arch and adding a bridge label
// with engraved text.
ToolPanel {
    id: panel
    title: qsTr("Dental tools")

    VxButton {
        objectName: "dentalArrange"
        vertical: false
        text: qsTr("Arrange dental arches")
        // The arrangement has no undo: it leaves no step Undo would spend.
        onClicked: ToolsProxy.doOperation("teethLayout", "", "", false)
    }
    VxButton {
        objectName: "dentalStuffFull"
        vertical: false
        text: qsTr("Stuff full")
        onClicked: ToolsProxy.doOperation("toothStuffFull", "", "")
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: VxStyle.size("gap")
        VxButton {
            objectName: "dentalTeethLine"
            vertical: false
            text: qsTr("Teeth line")
            onClicked: ToolsProxy.doOperation("genTeethLine", "", "")
        }
        VxLabel {
            objectName: "dentalTeethLineResult"
            Layout.fillWidth: true
            color: VxStyle.dimText
            text: DentalTools.teethLines < 0 ? "" : qsTr("Lines shown: %1").arg(DentalTools.teethLines)
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: VxStyle.size("gap")
        VxLabel { text: qsTr("Label:"); color: VxStyle.dimText }
        VxTextField {
            id: labelText
            objectName: "dentalLabelText"
            Layout.fillWidth: true
            shown: GlobalPara.teethLabel
            onEditingFinished: if (text !== GlobalPara.teethLabel) GlobalPara.teethLabel = text
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: VxStyle.size("gap")
        VxLabel { text: qsTr("Height:"); color: VxStyle.dimText }
        VxField {
            id: labelHeight
            objectName: "dentalLabelHeight"
            Layout.fillWidth: true
            unit: "mm"
            from: 0
            to: 100
            value: Number(GlobalPara.teethLabelHeight) || 0
            // The field follows the setting: a reset of the settings shows.
            onCommitted: GlobalPara.teethLabelHeight = String(value)
        }
    }
    RowLayout {
        VxButton {
            objectName: "dentalAddLabel"
            vertical: false
            accent: true
            text: qsTr("Add bridge label")
            onClicked: {
                GlobalPara.teethLabel = labelText.text
                ToolsProxy.doOperation("addBridgeLabel", String(labelHeight.value), labelText.text)
            }
        }
        VxButton {
            objectName: "dentalClose"
            vertical: false
            text: qsTr("Close")
            onClicked: DentalTools.panelVisible = false
        }
    }
}
