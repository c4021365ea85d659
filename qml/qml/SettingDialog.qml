import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import Vexil 1.0
import "../component"

// The current printer's print settings: the values of its current profile,
// written to the printer's settings as they are edited.
VxSettingsWindow {
    id: dialog
    objectName: "settingDialog"
    title: qsTr("Printer settings — %1").arg(MachineListModel.currentMachineName)
    width: VxStyle.size("settingWidth")
    height: VxStyle.size("settingHeight")
    readonly property bool waitByLightOff: Number(CurrentMachinePara.printWaitMode) !== 0

    onHidden: CurrentMachinePara.dialogVisible = false

    // One editable number of the printer; the store keeps it as text, in
    // the program's own form whatever the locale it was typed in. Text that
    // is no number (or no whole one, for a count) is flagged and not stored:
    // the printer would read it as 0. Each is a length, a time, a speed or a
    // count: a negative one is refused too, and a layer height of 0.
    component Setting: RowLayout {
        property string label
        property string key
        property string unit
        // A count: a fraction would be read as 0.
        property bool whole: false
        // 0 is no value for it.
        property bool positive: false
        Layout.fillWidth: true
        VxLabel { text: label; Layout.preferredWidth: VxStyle.size("settingDialogLabelWidth"); color: VxStyle.dimText }
        VxTextField {
            id: settingInput
            objectName: "settingField:" + key
            Layout.fillWidth: true
            horizontalAlignment: TextInput.AlignRight
            shown: CurrentMachinePara[key]
            readonly property string typedNumber: {
                const number = VxNumberText.normalized(text, Qt.locale())
                if (number === "" || (whole && !/^[-+]?[0-9]+$/.test(number)))
                    return ""
                const value = Number(number)
                return value < 0 || (positive && value === 0) ? "" : number
            }
            flagged: typedNumber === ""
            Keys.onPressed: {
                if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && flagged)
                    event.accepted = true
            }
            onEditingFinished: {
                if (typedNumber !== "" && typedNumber !== CurrentMachinePara[key])
                    CurrentMachinePara[key] = typedNumber
                // Shows the number as stored, also when what was typed is
                // refused or writes the stored number in another form.
                showSetting()
            }
        }
        VxLabel { text: unit; Layout.preferredWidth: VxStyle.size("settingUnitWidth"); color: VxStyle.dimText }
    }

    ColumnLayout {
        anchors { fill: parent; margins: VxStyle.size("gapHuge") }
        spacing: VxStyle.size("gapMedium")

        RowLayout {
            VxLabel { text: qsTr("Profile"); Layout.preferredWidth: VxStyle.size("settingDialogLabelWidth"); color: VxStyle.dimText }
            VxComboBox {
                Layout.fillWidth: true
                model: CurrentMachinePara.profileModel
                currentIndex: model.indexOf(CurrentMachinePara.currProfile)
                onActivated: CurrentMachinePara.switchCurrentProfile(currentText)
            }
        }
        VxLabel { text: qsTr("Layers"); font.bold: true; topPadding: VxStyle.size("gap") }
        Setting { label: qsTr("Layer height"); key: "layerHeight"; unit: "mm"; positive: true }
        Setting { label: qsTr("Bottom layers"); key: "bottomLayerCount"; whole: true }
        VxLabel { text: qsTr("Exposure"); font.bold: true; topPadding: VxStyle.size("gap") }
        Setting { label: qsTr("Exposure time"); key: "normalExposureTime"; unit: "s" }
        Setting { label: qsTr("Bottom exposure time"); key: "bottomLayerExposureTime"; unit: "s" }
        // The printer waits between layers either by the light-off delays or
        // by the rest times; only the fields of the active way are shown.
        RowLayout {
            Layout.fillWidth: true
            VxLabel { text: qsTr("Wait between layers"); Layout.preferredWidth: VxStyle.size("settingDialogLabelWidth"); color: VxStyle.dimText }
            VxComboBox {
                objectName: "printWaitMode"
                Layout.fillWidth: true
                model: [qsTr("Rest times"), qsTr("Light-off delay")]
                currentIndex: dialog.waitByLightOff ? 1 : 0
                onActivated: CurrentMachinePara.printWaitMode = String(index)
            }
        }
        Setting { objectName: "lightOffTimeRow"; visible: dialog.waitByLightOff; label: qsTr("Light-off delay"); key: "lightOffTime"; unit: "s" }
        Setting { visible: dialog.waitByLightOff; label: qsTr("Bottom light-off delay"); key: "bottomLightOffTime"; unit: "s" }
        Setting { objectName: "restBeforeLiftRow"; visible: !dialog.waitByLightOff; label: qsTr("Rest before lift"); key: "normalRestTimeBeforeLift"; unit: "s" }
        Setting { visible: !dialog.waitByLightOff; label: qsTr("Rest after lift"); key: "normalRestTimeAfterLift"; unit: "s" }
        Setting { visible: !dialog.waitByLightOff; label: qsTr("Rest after retract"); key: "normalRestTimeAfterRetract"; unit: "s" }
        Setting { visible: !dialog.waitByLightOff; label: qsTr("Bottom rest before lift"); key: "bottomRestTimeBeforeLift"; unit: "s" }
        Setting { visible: !dialog.waitByLightOff; label: qsTr("Bottom rest after lift"); key: "bottomRestTimeAfterLift"; unit: "s" }
        Setting { visible: !dialog.waitByLightOff; label: qsTr("Bottom rest after retract"); key: "bottomRestTimeAfterRetract"; unit: "s" }
        VxLabel { text: qsTr("Motion"); font.bold: true; topPadding: VxStyle.size("gap") }
        Setting { label: qsTr("Lift distance"); key: "normalLayerLiftHeight"; unit: "mm" }
        Setting { label: qsTr("Lift speed"); key: "normalLayerLiftSpeed"; unit: "mm/min" }
        Setting { label: qsTr("Retract speed"); key: "normalLayerDropSpeed"; unit: "mm/min" }
        Setting { label: qsTr("Bottom lift distance"); key: "bottomLayerLiftHeight"; unit: "mm" }
        Setting { label: qsTr("Bottom lift speed"); key: "bottomLayerLiftSpeed"; unit: "mm/min" }
        VxLabel { text: qsTr("Printer"); font.bold: true; topPadding: VxStyle.size("gap") }
        VxLabel {
            color: VxStyle.dimText
            text: qsTr("%1 × %2 pixels, build volume %3 × %4 × %5 mm")
                      .arg(CurrentMachinePara.resolutionX).arg(CurrentMachinePara.resolutionY)
                      .arg(CurrentMachinePara.machineWidth).arg(CurrentMachinePara.machineDepth)
                      .arg(CurrentMachinePara.machineHeight)
        }
        Item { Layout.fillHeight: true }
        VxButton {
            objectName: "settingDialogClose"
            Layout.alignment: Qt.AlignRight
            vertical: false
            accent: true
            text: qsTr("Close")
            onClicked: dialog.close()
        }
    }
}
