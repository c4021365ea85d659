import QtQuick 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// The mirror lines found on the current model. The user picks one and
// applies it; the supports added afterwards come in mirrored pairs.
ToolPanel {
    id: panel
    title: qsTr("Symmetric supports")

    Repeater {
        model: SymmetricalSupportModel
        VxButton {
            objectName: "symmetryLine" + index
            vertical: false
            Layout.fillWidth: true
            text: name
            checked: SymmetricalSupportModel.symmetricalEnable && SymmetricalSupportModel.currSelectIndex === index
            onClicked: SymmetricalSupportModel.setEnable(index)
        }
    }
    RowLayout {
        VxButton {
            objectName: "symmetryApply"
            vertical: false
            accent: true
            text: qsTr("Apply")
            onClicked: {
                SymmetricalSupportModel.applySymmetricalSupportBound(true)
                DialogManage.dialogSymmetricalSupportVisible = false
            }
        }
        VxButton {
            objectName: "symmetryCancel"
            vertical: false
            text: qsTr("Cancel")
            onClicked: {
                SymmetricalSupportModel.applySymmetricalSupportBound(false)
                DialogManage.dialogSymmetricalSupportVisible = false
            }
        }
    }
}
