import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import Vexil 1.0
import "../component"

// The support parameters of the current printer: the support profile, the
// weight preset and its sizes, and the support parameter files.
Window {
    id: dialog
    objectName: "supportSettingDialog"
    flags: Qt.Dialog
    title: qsTr("Support settings")
    width: 460 * T_r
    height: 740 * T_r
    color: VxStyle.panel

    onVisibleChanged: if (!visible) SupportPara.showSupportParaWinVisibleCtrl = false

    readonly property var weights: ["light", "middle", "heavy"]

    // One size of the weight preset; a value the setter refuses stays as it was.
    component Size: RowLayout {
        id: size
        property string label
        property string key
        property string unit: "mm"
        Layout.fillWidth: true
        VxLabel { text: label; Layout.preferredWidth: 160 * T_r; color: VxStyle.dimText }
        VxField {
            Layout.fillWidth: true
            objectName: key
            unit: size.unit
            value: SupportPara[key]
            onCommitted: SupportPara["set_" + key](value)
        }
    }

    ColumnLayout {
        anchors { fill: parent; margins: 16 * T_r }
        spacing: 8 * T_r

        RowLayout {
            VxLabel { text: qsTr("Profile"); Layout.preferredWidth: 120 * T_r; color: VxStyle.dimText }
            VxComboBox {
                objectName: "supportProfile"
                Layout.fillWidth: true
                model: SupportPara.supportProfileModel
                currentIndex: model.indexOf(SupportPara.currSupportProfile)
                onActivated: SupportPara.switchCurrentProfile(currentText)
            }
        }
        RowLayout {
            spacing: 4 * T_r
            VxButton { vertical: false; text: qsTr("New"); onClicked: SupportPara.doProfileOperation("addProfile") }
            VxButton { vertical: false; text: qsTr("Delete"); onClicked: SupportPara.doProfileOperation("deleteProfile") }
            VxButton { vertical: false; text: qsTr("Reset"); onClicked: SupportPara.doProfileOperation("resetProfile") }
        }
        RowLayout {
            VxLabel { text: qsTr("Weight"); Layout.preferredWidth: 120 * T_r; color: VxStyle.dimText }
            VxComboBox {
                objectName: "supportWeight"
                Layout.fillWidth: true
                model: [qsTr("Light"), qsTr("Medium"), qsTr("Heavy")]
                currentIndex: dialog.weights.indexOf(SupportPara.supportWeight)
                onActivated: SupportPara.set_supportWeight(dialog.weights[index])
            }
        }

        VxLabel { text: qsTr("Tip"); font.bold: true; topPadding: 6 * T_r }
        Size { label: qsTr("Upper diameter"); key: "supportTipUpDiameter" }
        Size { label: qsTr("Lower diameter"); key: "supportTipDownDiameter" }
        Size { label: qsTr("Length"); key: "supportTipLength" }
        Size { label: qsTr("Contact depth"); key: "supportTipTouchDepth" }
        VxLabel { text: qsTr("Pillar"); font.bold: true; topPadding: 6 * T_r }
        Size { label: qsTr("Diameter"); key: "supportMiddleDiameter" }
        VxLabel { text: qsTr("Base and raft"); font.bold: true; topPadding: 6 * T_r }
        Size { label: qsTr("Base diameter"); key: "supportBottomDiameter" }
        Size { label: qsTr("Base thickness"); key: "supportBottomThickness" }
        Size { label: qsTr("Raft thickness"); key: "raftThickness" }
        VxLabel { text: qsTr("Automatic supports"); font.bold: true; topPadding: 6 * T_r }
        Size { label: qsTr("Density"); key: "supportDensity"; unit: "%" }
        Size { label: qsTr("Overhang angle"); key: "autoSupportAngle"; unit: "°" }

        Item { Layout.fillHeight: true }

        VxLabel { text: qsTr("Parameter files"); font.bold: true }
        Flow {
            Layout.fillWidth: true
            spacing: 4 * T_r
            VxButton {
                objectName: "exportSupportSettings"
                vertical: false
                text: qsTr("Export…")
                onClicked: SupportPara.doProfileOperation("exportSingleProfile")
            }
            VxButton { vertical: false; text: qsTr("Export all profiles…"); onClicked: SupportPara.doProfileOperation("exportAllProfiles") }
            VxButton {
                objectName: "importSupportSettings"
                vertical: false
                text: qsTr("Import…")
                onClicked: SupportPara.doProfileOperation("importProfile")
            }
            VxButton { vertical: false; text: qsTr("Export automatic settings…"); onClicked: SupportPara.exportAutoSupportConf() }
            VxButton { vertical: false; text: qsTr("Import automatic settings…"); onClicked: SupportPara.importAutoSupportConf() }
        }
        VxButton {
            Layout.alignment: Qt.AlignRight
            vertical: false
            accent: true
            text: qsTr("Close")
            onClicked: dialog.close()
        }
    }
}
