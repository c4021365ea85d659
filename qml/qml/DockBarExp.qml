import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// The panels that open from the dock bar, over the left of the view: the
// list of the plate's models and the open placement tool.
Item {
    id: side
    width: VxStyle.size("dockBarExpWidth")

    ColumnLayout {
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: VxStyle.size("gapWide") }
        spacing: VxStyle.size("gapWide")

        ModelListPanel { Layout.fillWidth: true }

        MovePanel {
            Layout.fillWidth: true
            visible: CurrentModelPara.transformUiVisible
        }
        RotatePanel {
            Layout.fillWidth: true
            visible: CurrentModelPara.rotateUiVisible
        }
        ScalePanel {
            Layout.fillWidth: true
            visible: CurrentModelPara.scaleUiVisible
        }
        MirrorPanel {
            Layout.fillWidth: true
            visible: CurrentModelPara.mirrorUiVisible
        }
        CutPanel {
            Layout.fillWidth: true
            visible: DialogManage.dialogCutVisible
        }
        SectionPreviewPanel {
            Layout.fillWidth: true
            visible: SectionPreview.panelVisible
        }
        DentalPanel {
            Layout.fillWidth: true
            visible: DentalTools.panelVisible
        }
        HollowPanel {
            Layout.fillWidth: true
            visible: DialogManage.dialogHollowProVisible
        }
        DigHolePanel {
            Layout.fillWidth: true
            visible: DialogManage.dialogDigHoleProVisible
        }
        SymmetryPanel {
            objectName: "symmetryPanel"
            Layout.fillWidth: true
            visible: DialogManage.dialogSymmetricalSupportVisible
        }
    }
}
