import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// The support editor's side panel, shown while the view is in support mode:
// the editing states, automatic supports, magnetic snapping and guide lines,
// mirrored supports, undo and redo of support edits, the raft and the way
// back to the model view.
VxPanel {
    id: panel
    objectName: "supportModePanel"
    width: VxStyle.size("supportModePanelWidth")
    height: column.implicitHeight + VxStyle.size("gapHuge")

    property int partCount: 0
    // The line-drawing tool of the mirror-line search by hand.
    property Item symmetryLineTool: null

    // Support parts change from the view's render pass as well; the count
    // is read a few times a second while the panel shows.
    Timer {
        interval: 250
        repeat: true
        running: panel.visible
        triggeredOnStart: true
        onTriggered: panel.partCount = SupportSet.supportPartCount()
    }

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: VxStyle.size("gapMedium") }
        spacing: VxStyle.size("gapSmall")

        VxLabel { text: qsTr("Support mode"); font.bold: true }
        VxButton {
            objectName: "supportAddButton"
            Layout.fillWidth: true; vertical: false
            text: qsTr("Add Support(A)")
            checked: SupportSet.supportStateIndex === 0
            onClicked: { SupportSet.supportStateIndex = 0; SupportSet.setCurrentSupportStatus("add") }
        }
        VxButton {
            objectName: "supportDeleteButton"
            Layout.fillWidth: true; vertical: false
            text: qsTr("Delete Support(D)")
            checked: SupportSet.supportStateIndex === 1
            onClicked: { SupportSet.supportStateIndex = 1; SupportSet.setCurrentSupportStatus("delete") }
        }
        VxButton {
            objectName: "supportEditButton"
            Layout.fillWidth: true; vertical: false
            text: qsTr("Edit Support(E)")
            checked: SupportSet.supportStateIndex === 2
            onClicked: { SupportSet.supportStateIndex = 2; SupportSet.setCurrentSupportStatus("edit") }
        }
        VxButton {
            objectName: "supportRealTimeButton"
            Layout.fillWidth: true; vertical: false
            text: qsTr("Real-time adding")
            checked: SupportSet.mbRealTimeAddSup
            onClicked: SupportSet.mbRealTimeAddSup = !SupportSet.mbRealTimeAddSup
        }
        // What a click in "add" makes; the order is the editor's kind index.
        VxComboBox {
            objectName: "supportAddKind"
            Layout.fillWidth: true
            model: [qsTr("Single support"), qsTr("Perpendicular"), qsTr("Vertical"), qsTr("Along a direction"),
                    qsTr("Turned direction"), qsTr("Slim"), qsTr("Fork"), qsTr("Layer"), qsTr("Tree")]
            currentIndex: SupportSet.supportTypeIndex >= 0 && SupportSet.supportTypeIndex <= 8
                          ? SupportSet.supportTypeIndex : 0
            onActivated: SupportSet.supportTypeIndex = index
        }
        // A dragged support tip snaps to the nearest suggested support point.
        VxButton {
            objectName: "supportMagneticButton"
            Layout.fillWidth: true; vertical: false
            text: qsTr("Magnetic snapping")
            checked: SupportSet.bMagneticAttraction
            onClicked: SupportSet.bMagneticAttraction = !SupportSet.bMagneticAttraction
        }
        VxButton {
            objectName: "supportGuideLineButton"
            Layout.fillWidth: true; vertical: false
            text: qsTr("Show guide lines")
            checked: SupportSet.bShowSupportGuideLine
            onClicked: SupportSet.bShowSupportGuideLine = !SupportSet.bShowSupportGuideLine
        }
        VxLabel { text: qsTr("Auto support"); font.bold: true; topPadding: VxStyle.size("gapSmall") }
        RowLayout {
            Layout.fillWidth: true
            VxButton {
                objectName: "autoSupportPlatformButton"
                Layout.fillWidth: true; vertical: false
                text: qsTr("+Platform")
                tip: qsTr("Supports standing on the platform only")
                onClicked: SupportSet.tryToAutoSupport(false)
            }
            VxButton {
                objectName: "autoSupportAllButton"
                Layout.fillWidth: true; vertical: false
                text: qsTr("+All")
                tip: qsTr("Supports on the platform and on the model")
                onClicked: SupportSet.tryToAutoSupport(true)
            }
        }
        // Shown while a Ctrl rectangle holds suggested points: "Auto support"
        // then works on them alone.
        VxLabel {
            objectName: "areaPointCountLabel"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            visible: SupportSet.areaPointCount > 0
            text: qsTr("%1 points in the area: auto support covers only this area").arg(SupportSet.areaPointCount)
        }
        // What the last automatic run could not support: crosses in the
        // view, and each in turn in the middle of it.
        VxLabel {
            id: unsupportedLabel
            objectName: "unsupportedPointsLabel"
            property int shown: -1
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            color: VxStyle.warning
            visible: SupportSet.unsupportedPointCount > 0
            onVisibleChanged: shown = -1
            text: shown < 0
                  ? qsTr("%1 point(s) without a support, marked in the view").arg(SupportSet.unsupportedPointCount)
                  : qsTr("Point %1 of %2 without a support").arg(shown + 1).arg(SupportSet.unsupportedPointCount)
        }
        VxButton {
            objectName: "unsupportedPointNext"
            Layout.fillWidth: true; vertical: false
            visible: unsupportedLabel.visible
            text: qsTr("Show next")
            tip: qsTr("Bring the next point without a support to the middle of the view")
            onClicked: {
                unsupportedLabel.shown = (unsupportedLabel.shown + 1) % SupportSet.unsupportedPointCount
                SupportSet.showUnsupportedPoint(unsupportedLabel.shown)
            }
        }
        VxButton {
            objectName: "symmetryByHandButton"
            Layout.fillWidth: true; vertical: false
            text: qsTr("Draw mirror line")
            checked: !!panel.symmetryLineTool && panel.symmetryLineTool.active
            enabled: panel.symmetryLineTool !== null
            onClicked: panel.symmetryLineTool.start()
        }
        RowLayout {
            Layout.fillWidth: true
            VxButton {
                objectName: "supportUndoButton"
                Layout.fillWidth: true; vertical: false
                text: qsTr("Undo")
                onClicked: ToolsProxy.undoOperation()
            }
            VxButton {
                objectName: "supportRedoButton"
                Layout.fillWidth: true; vertical: false
                text: qsTr("Redo")
                onClicked: ToolsProxy.redoOperation()
            }
        }
        // The models the suspended-area check (Supports ▸ Show suspended
        // regions) looks at: each prepared model, checked at first.
        VxLabel {
            text: qsTr("Check for suspended areas")
            font.bold: true
            visible: suspendedChoice.count > 0
        }
        Repeater {
            id: suspendedChoice
            model: SuspendDetectModel
            delegate: VxCheckBox {
                objectName: "suspendCheck_" + index
                Layout.fillWidth: true
                text: name
                checked: enable_
                onToggled: SuspendDetectModel.setEnable(index)
            }
        }
        // The parameter pages, from where the supports are edited.
        VxButton {
            objectName: "supportSettingsButton"
            Layout.fillWidth: true; vertical: false
            text: qsTr("Support settings…")
            onClicked: SupportPara.showSupportParaWinVisibleCtrl = true
        }
        VxButton {
            objectName: "supportRaftButton"
            Layout.fillWidth: true; vertical: false
            text: qsTr("Build raft")
            enabled: SupportPara.raftShape !== "None"
            onClicked: SupportSet.buildRafts()
        }
        VxButton {
            objectName: "supportClearButton"
            Layout.fillWidth: true; vertical: false
            text: qsTr("Remove all supports")
            onClicked: SupportSet.tryToClearAll()
        }
        VxLabel {
            objectName: "supportCountLabel"
            text: qsTr("%1 support parts").arg(panel.partCount)
        }
        VxButton {
            objectName: "supportExitButton"
            Layout.fillWidth: true; vertical: false; accent: true
            text: qsTr("Exit support mode")
            onClicked: WindowOpPara.setSupportMode(false)
        }
    }
}
