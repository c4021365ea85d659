import QtQuick 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// A repair tool of the Repair group. Its faults are found by the model
// check, whose list shows each of them on the model when chosen.
VxDialog {
    id: dialog
    property string hint: ""
    width: VxStyle.size("repairToolDialogWidth")

    VxLabel {
        Layout.fillWidth: true
        text: dialog.hint
    }
    VxButton {
        objectName: dialog.objectName + "Check"
        Layout.fillWidth: true
        vertical: false
        accent: true
        text: qsTr("Check model")
        onClicked: IconContainerManage.doOperation("Repair", "detectTriangle")
    }
}
