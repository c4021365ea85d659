import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// The settings of the plate layouts: the gap and margins the packers keep,
// how they may turn the models and how many ways the cluster packer tries,
// the printer's minimum distance of the side arrangements, and the shape
// and alignment both packers use for their next run.
VxDialog {
    id: panel
    objectName: "layoutSettingsPanel"
    title: qsTr("Layout settings")
    closeName: "layoutSettingsClose"
    // Over the window's other content as the menus' panels are, under the
    // menus and the lists that open from its own fields.
    parent: Overlay.overlay
    z: -1
    width: implicitWidth
    visible: false
    onClosed: close()
    readonly property real fieldLabelWidth: VxStyle.size("layoutSettingsPanelLabelWidth")

    // Not stored: they are the packers' arguments, as the menu hands them on.
    property bool boxMode: false
    // 0 centred, 1 against a y edge of the plate, 2 against its left edge.
    property int alignment: 0
    readonly property string packerParams: (boxMode ? "1" : "0") + "," + alignment


    VxField {
        objectName: "layoutSpacing"
        Layout.fillWidth: true
        labelWidth: panel.fieldLabelWidth
        label: qsTr("Spacing:")
        unit: "mm"
        from: 0
        to: 10000
        value: GlobalPara.layoutSpacing
        onCommitted: GlobalPara.layoutSpacing = value
    }
    VxField {
        objectName: "layoutMinDistance"
        Layout.fillWidth: true
        labelWidth: panel.fieldLabelWidth
        label: qsTr("Min distance:")
        unit: "mm"
        decimals: 1
        from: 0
        to: 10000
        // The printer keeps its values as text.
        value: Number(CurrentMachinePara.autoLayoutMinDistance)
        // In steps of half a millimetre.
        onCommitted: CurrentMachinePara.autoLayoutMinDistance = String(Math.round(value * 2) / 2)
    }

    VxCheckBox {
        objectName: "layoutOneMargin"
        text: qsTr("One margin on all sides")
        checked: GlobalPara.bLayoutPlatformPlacement
        onToggled: GlobalPara.bLayoutPlatformPlacement = checked
    }
    VxField {
        objectName: "layoutMarginLeft"
        Layout.fillWidth: true
        labelWidth: panel.fieldLabelWidth
        label: GlobalPara.bLayoutPlatformPlacement ? qsTr("Margin:") : qsTr("Left margin:")
        unit: "mm"
        from: 0
        to: 10000
        value: GlobalPara.layoutPlatformOffsetLeft
        onCommitted: GlobalPara.layoutPlatformOffsetLeft = value
    }
    VxField {
        objectName: "layoutMarginRight"
        Layout.fillWidth: true
        visible: !GlobalPara.bLayoutPlatformPlacement
        labelWidth: panel.fieldLabelWidth
        label: qsTr("Right margin:")
        unit: "mm"
        from: 0
        to: 10000
        value: GlobalPara.layoutPlatformOffsetRight
        onCommitted: GlobalPara.layoutPlatformOffsetRight = value
    }
    VxField {
        objectName: "layoutMarginBack"
        Layout.fillWidth: true
        visible: !GlobalPara.bLayoutPlatformPlacement
        labelWidth: panel.fieldLabelWidth
        label: qsTr("Back margin:")
        unit: "mm"
        from: 0
        to: 10000
        value: GlobalPara.layoutPlatformOffsetTop
        onCommitted: GlobalPara.layoutPlatformOffsetTop = value
    }
    VxField {
        objectName: "layoutMarginFront"
        Layout.fillWidth: true
        visible: !GlobalPara.bLayoutPlatformPlacement
        labelWidth: panel.fieldLabelWidth
        label: qsTr("Front margin:")
        unit: "mm"
        from: 0
        to: 10000
        value: GlobalPara.layoutPlatformOffsetBottom
        onCommitted: GlobalPara.layoutPlatformOffsetBottom = value
    }

    VxCheckBox {
        objectName: "layoutFixedRotation"
        text: qsTr("Turn only in fixed steps")
        checked: GlobalPara.bLayoutFixRotationAngle
        onToggled: GlobalPara.bLayoutFixRotationAngle = checked
    }
    VxField {
        objectName: "layoutRotationStep"
        Layout.fillWidth: true
        enabled: GlobalPara.bLayoutFixRotationAngle
        labelWidth: panel.fieldLabelWidth
        label: qsTr("Rotation step:")
        unit: "°"
        from: 0
        to: 360
        value: GlobalPara.layoutFixRotationAngle
        onCommitted: GlobalPara.layoutFixRotationAngle = value
    }

    VxCheckBox {
        objectName: "layoutSeveralStrategies"
        text: qsTr("Cluster: try several strategies")
        checked: GlobalPara.layoutStrategy !== 0
        onToggled: GlobalPara.layoutStrategy = checked ? 1 : 0
    }
    VxField {
        objectName: "layoutTryCount"
        Layout.fillWidth: true
        enabled: GlobalPara.layoutStrategy !== 0
        labelWidth: panel.fieldLabelWidth
        label: qsTr("Tries:")
        decimals: 0
        from: 1
        to: 3
        value: GlobalPara.layoutTryCnt
        onCommitted: GlobalPara.layoutTryCnt = Math.round(value)
    }

    VxLabel { text: qsTr("Packing"); font.bold: true }
    VxCheckBox {
        objectName: "layoutBoxMode"
        text: qsTr("Box mode (rectangles, quarter turns)")
        checked: panel.boxMode
        onToggled: panel.boxMode = checked
    }
    RowLayout {
        VxLabel { text: qsTr("Alignment:") }
        VxButton {
            objectName: "layoutAlignCentre"; vertical: false; text: qsTr("Centre")
            checked: panel.alignment === 0; onClicked: panel.alignment = 0
        }
        VxButton {
            objectName: "layoutAlignY"; vertical: false; text: qsTr("Y edge")
            tip: qsTr("Against the back edge (outline) or the front edge (cluster)")
            checked: panel.alignment === 1; onClicked: panel.alignment = 1
        }
        VxButton {
            objectName: "layoutAlignX"; vertical: false; text: qsTr("X edge")
            tip: qsTr("Against the left edge")
            checked: panel.alignment === 2; onClicked: panel.alignment = 2
        }
    }
}
