import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// Print-time compensation of the current profile: the time the program
// forecast for a print and the time it really took over its layers give
// the seconds added to every layer's estimate.
VxDialog {
    id: dialog
    objectName: "printTimeDialog"
    title: qsTr("Print time compensation")
    width: VxStyle.size("layerPrintTimeWidth")
    visible: DialogManage.printTimeSettingDialogVisible
    onClosed: DialogManage.printTimeSettingDialogVisible = false

    function seconds(h, m, s) { return h * 3600 + m * 60 + s }
    function compute() {
        const layers = CurrentMachinePara.printingLayer
        if (layers <= 0)
            return
        const forecast = seconds(CurrentMachinePara.softwareForecastTimeHour, CurrentMachinePara.softwareForecastTimeMinute,
                                 CurrentMachinePara.softwareForecastTimeSecond)
        const actual = seconds(CurrentMachinePara.actualPrintingTimeHour, CurrentMachinePara.actualPrintingTimeMinute,
                               CurrentMachinePara.actualPrintingTimeSecond)
        CurrentMachinePara.layerPrintTime = (actual - forecast) / layers
    }

    VxCheckBox {
        objectName: "printTimeEnable"
        text: qsTr("Add a time to every layer")
        checked: CurrentMachinePara.bPrintTimeCompensationEnable
        onToggled: CurrentMachinePara.bPrintTimeCompensationEnable = checked
    }
    GridLayout {
        columns: 4
        columnSpacing: VxStyle.size("gap")
        VxLabel { text: qsTr("Forecast:") }
        VxField { unit: "h"; decimals: 0; from: 0; to: 9999; value: CurrentMachinePara.softwareForecastTimeHour; onCommitted: CurrentMachinePara.softwareForecastTimeHour = value }
        VxField { unit: "min"; decimals: 0; from: 0; to: 59; value: CurrentMachinePara.softwareForecastTimeMinute; onCommitted: CurrentMachinePara.softwareForecastTimeMinute = value }
        VxField { unit: "s"; decimals: 0; from: 0; to: 59; value: CurrentMachinePara.softwareForecastTimeSecond; onCommitted: CurrentMachinePara.softwareForecastTimeSecond = value }
        VxLabel { text: qsTr("Printed in:") }
        VxField { unit: "h"; decimals: 0; from: 0; to: 9999; value: CurrentMachinePara.actualPrintingTimeHour; onCommitted: CurrentMachinePara.actualPrintingTimeHour = value }
        VxField { unit: "min"; decimals: 0; from: 0; to: 59; value: CurrentMachinePara.actualPrintingTimeMinute; onCommitted: CurrentMachinePara.actualPrintingTimeMinute = value }
        VxField { unit: "s"; decimals: 0; from: 0; to: 59; value: CurrentMachinePara.actualPrintingTimeSecond; onCommitted: CurrentMachinePara.actualPrintingTimeSecond = value }
    }
    VxField {
        Layout.fillWidth: true
        label: qsTr("Layers printed:")
        labelWidth: VxStyle.size("layerPrintTimeLabelWidth")
        decimals: 0
        from: 0
        to: 1000000
        value: CurrentMachinePara.printingLayer
        onCommitted: CurrentMachinePara.printingLayer = value
    }
    VxField {
        objectName: "printTimePerLayer"
        Layout.fillWidth: true
        label: qsTr("Per layer:")
        labelWidth: VxStyle.size("layerPrintTimeLabelWidth")
        unit: "s"
        decimals: 3
        value: CurrentMachinePara.layerPrintTime
        onCommitted: CurrentMachinePara.layerPrintTime = value
    }
    VxButton { vertical: false; text: qsTr("Calculate"); onClicked: dialog.compute() }
}
