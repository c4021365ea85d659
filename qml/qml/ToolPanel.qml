import QtQuick 2.15
import QtQuick.Layouts 1.15
import "../component"

// The frame of one placement tool's panel: its title over its rows.
VxPanel {
    id: panel
    property string title: ""
    default property alias rows: column.data
    implicitHeight: column.implicitHeight + 2 * VxStyle.size("gapWide")

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: VxStyle.size("gapWide") }
        spacing: VxStyle.size("gap")
        VxLabel { text: panel.title; font.bold: true }
    }
}
