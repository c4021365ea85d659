import QtQuick 2.15
import QtQuick.Controls 2.15
import "../component"

// Every command of the tool strips, one sub-menu per group.
VxMenu {
    // Named after its sub-menu, so that each group can be opened by name.
    delegate: MenuItem { objectName: subMenu ? subMenu.objectName + "Entry" : "" }
    ContainerMenu { containerId: "Start"; title: qsTr("Start") }
    ContainerMenu { containerId: "Prepare"; title: qsTr("Prepare") }
    ContainerMenu { containerId: "Repair"; title: qsTr("Repair") }
    ContainerMenu { containerId: "Support"; title: qsTr("Support") }
    ContainerMenu { containerId: "Analyze/Measure"; title: qsTr("Analyze / Measure") }
    ContainerMenu { containerId: "Setting/Help"; title: qsTr("Setting / Help") }
}
