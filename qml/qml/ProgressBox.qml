import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// Progress of the running work (loading, slicing, saving) and its messages,
// with a button that stops it.
VxPanel {
    id: box
    readonly property bool working: WindowOpPara.progressVal > 0 && WindowOpPara.progressVal < 1
    visible: working || WindowOpPara.progressText !== ""
    width: VxStyle.size("progressBoxWidth")
    height: column.implicitHeight + VxStyle.size("gapHuge")

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: VxStyle.size("gapWide") }
        spacing: VxStyle.size("gap")
        RowLayout {
            Layout.fillWidth: true
            VxLabel {
                objectName: "progressText"
                Layout.fillWidth: true
                text: WindowOpPara.progressText
                textFormat: Text.StyledText
                // A path opens its folder, showing the written file.
                onLinkActivated: {
                    if (!link.startsWith("@CMD:") && !WindowOpPara.selectFile(link))
                        Qt.openUrlExternally(WindowOpPara.getPathUrl(link))
                    WindowOpPara.execCMD(link)
                }
            }
            // Shown while any progress stands, also the full bar a failed
            // run leaves with its message: the busy mask lasts as long.
            VxButton {
                objectName: "cancelButton"
                vertical: false
                visible: WindowOpPara.progressVal > 0
                iconSource: "qrc:/images/icons/cancel.svg"
                iconSize: VxStyle.size("closeIconSize")
                tip: qsTr("Stop")
                onClicked: {
                    JobSequence.cancelCurrentJob()
                    WindowOpPara.closeProgress()
                    WindowOpPara.clearProgress()
                }
            }
            // A message without progress (a warning, a hint to scale a
            // model to fit) stays until the user closes it.
            VxButton {
                objectName: "progressClose"
                vertical: false
                visible: WindowOpPara.progressVal <= 0 && WindowOpPara.progressText !== ""
                iconSource: "qrc:/images/icons/cancel.svg"
                iconSize: VxStyle.size("closeIconSize")
                tip: qsTr("Close")
                onClicked: WindowOpPara.clearProgress()
            }
        }
        ProgressBar {
            Layout.fillWidth: true
            visible: box.working
            from: 0
            to: 1
            value: WindowOpPara.progressVal
        }
    }
}
