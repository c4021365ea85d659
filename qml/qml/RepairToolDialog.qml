import QtQuick 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// A repair tool of the Repair group. Its faults are found by the model
// check, whose list shows them on the model.
VxDialog {
    id: dialog
    property string hint: ""
    width: 380 * T_r

    VxLabel {
        // A fixed width: the wrapped height must not depend on the layout's.
        Layout.preferredWidth: dialog.width - 24 * T_r
        text: dialog.hint
        wrapMode: Text.WordWrap
        elide: Text.ElideNone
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
