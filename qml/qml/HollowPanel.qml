import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// Hollowing of the selected models: the wall thickness and precision of the
// shell, which side of the surface the wall takes, and an optional infill
// with its pattern and density. The values are kept as defaults for the
// next run; "Hollow" starts the run, which shows its progress with a Stop.
ToolPanel {
    id: panel
    objectName: "hollowPanel"
    title: qsTr("Hollow")

    // A side never chosen (the stored default is out of range) is the inner one.
    function sideIndex() {
        const side = GlobalPara.digEmptyShellOuter
        return side >= 0 && side <= 2 ? side : 0
    }
    function patternIndex() { return Math.max(0, CurrentMachinePara.fillPatternModel.indexOf(CurrentMachinePara.fillPattern)) }
    // Thickness, precision %, side, fill flag, density %, infill kind.
    function params() {
        const fill = GlobalPara.hollowFillEnable && panel.sideIndex() === 0 && panel.patternIndex() > 0
        return [GlobalPara.digEmptyShellWidth, GlobalPara.digEmptyShellAccuracy, panel.sideIndex(),
                fill ? 1 : 0, fill ? CurrentMachinePara.fillDensity : "0", 0].join(",")
    }

    VxField {
        objectName: "hollowThickness"
        Layout.fillWidth: true
        label: qsTr("Wall thickness:")
        labelWidth: VxStyle.size("hollowPanelLabelWidth")
        unit: "mm"
        from: 0.1
        to: 50
        value: GlobalPara.digEmptyShellWidth
        onCommitted: GlobalPara.digEmptyShellWidth = value
    }
    VxField {
        objectName: "hollowPrecision"
        Layout.fillWidth: true
        label: qsTr("Precision:")
        labelWidth: VxStyle.size("hollowPanelLabelWidth")
        unit: "%"
        decimals: 0
        from: 1
        to: 100
        value: GlobalPara.digEmptyShellAccuracy
        onCommitted: GlobalPara.digEmptyShellAccuracy = value
    }
    RowLayout {
        VxLabel { text: qsTr("Shell side:"); Layout.preferredWidth: VxStyle.size("hollowPanelLabelWidth") }
        VxComboBox {
            objectName: "hollowSide"
            Layout.fillWidth: true
            model: [qsTr("Inner"), qsTr("Outer"), qsTr("Bottom")]
            currentIndex: panel.sideIndex()
            onActivated: GlobalPara.digEmptyShellOuter = index
        }
    }
    VxCheckBox {
        objectName: "hollowFill"
        text: qsTr("Fill the inside")
        enabled: panel.sideIndex() === 0
        checked: GlobalPara.hollowFillEnable
        onToggled: GlobalPara.hollowFillEnable = checked
    }
    RowLayout {
        visible: GlobalPara.hollowFillEnable && panel.sideIndex() === 0
        VxLabel { text: qsTr("Infill pattern:"); Layout.preferredWidth: VxStyle.size("hollowPanelLabelWidth") }
        VxComboBox {
            objectName: "hollowPattern"
            Layout.fillWidth: true
            model: CurrentMachinePara.fillPatternModel
            currentIndex: panel.patternIndex()
            onActivated: CurrentMachinePara.fillPattern = CurrentMachinePara.fillPatternModel[index]
        }
    }
    VxField {
        objectName: "hollowDensity"
        Layout.fillWidth: true
        visible: GlobalPara.hollowFillEnable && panel.sideIndex() === 0
        label: qsTr("Infill density:")
        labelWidth: VxStyle.size("hollowPanelLabelWidth")
        unit: "%"
        decimals: 0
        from: 0
        to: 100
        value: CurrentMachinePara.fillDensity
        onCommitted: CurrentMachinePara.fillDensity = value
    }
    RowLayout {
        VxButton {
            objectName: "hollowApply"
            vertical: false
            accent: true
            text: qsTr("Hollow")
            enabled: WindowOpPara.progressVal <= 0
            onClicked: ToolsProxy.doOperation("digEmpty", "params", panel.params())
        }
        VxButton { objectName: "hollowPanelClose"; vertical: false; text: qsTr("Close"); onClicked: DialogManage.dialogHollowProVisible = false }
    }
}
