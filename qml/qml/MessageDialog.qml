import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import Vexil 1.0
import "../component"

// The program's message box. The program decides what is shown; the box
// hides itself on every answer and tells the program which one it was.
Window {
    id: box
    objectName: "messageBox"
    flags: Qt.Dialog
    modality: Qt.ApplicationModal
    title: MyMessageDialog.title
    width: VxStyle.size("messageWidth")
    height: Math.max(VxStyle.size("messageMinHeight"), column.implicitHeight + VxStyle.size("messageInset"))
    color: VxStyle.panel
    visible: MyMessageDialog.visible

    readonly property string kind: MyMessageDialog.type
    readonly property bool hasNo: kind === "yesNo" || kind === "yesNoCancel"
    readonly property bool hasCancel: kind === "question" || kind === "yesNoCancel"
    property bool answered: false

    function answer(handler) {
        answered = true
        MyMessageDialog.visible = false
        if (handler)
            handler()
    }

    onVisibleChanged: {
        if (visible) {
            answered = false
            return
        }
        // Closed by the title bar, not by a button.
        if (!answered)
            MyMessageDialog.closeFun()
        MyMessageDialog.btn1Text = ""
        MyMessageDialog.btn2Text = ""
        MyMessageDialog.btn3Text = ""
    }

    ColumnLayout {
        id: column
        anchors { fill: parent; margins: VxStyle.size("gapHuge") }
        spacing: VxStyle.size("messageSpacing")
        focus: true
        Keys.onReturnPressed: box.answer(MyMessageDialog.accept)
        Keys.onEscapePressed: box.answer(null)

        VxLabel {
            objectName: "messageText"
            Layout.fillWidth: true
            Layout.fillHeight: true
            text: MyMessageDialog.message
            wrapMode: Text.Wrap
            elide: Text.ElideNone
            textFormat: Text.StyledText
            color: box.kind === "error" ? VxStyle.warning : VxStyle.text
            onLinkActivated: MyMessageDialog.link(link)
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: VxStyle.size("gapMedium")
            VxButton {
                objectName: "messageYes"
                vertical: false
                accent: true
                implicitWidth: Math.max(VxStyle.size("messageButtonMinWidth"), implicitContentWidth + 2 * VxStyle.size("gapLarge"))
                text: MyMessageDialog.btn1Text !== "" ? MyMessageDialog.btn1Text
                                                      : (box.kind === "error" || box.kind === "info" ? qsTr("OK") : qsTr("Yes"))
                onClicked: box.answer(MyMessageDialog.accept)
            }
            VxButton {
                objectName: "messageNo"
                vertical: false
                visible: box.hasNo
                implicitWidth: Math.max(VxStyle.size("messageButtonMinWidth"), implicitContentWidth + 2 * VxStyle.size("gapLarge"))
                text: MyMessageDialog.btn2Text !== "" ? MyMessageDialog.btn2Text : qsTr("No")
                onClicked: box.answer(MyMessageDialog.reject)
            }
            VxButton {
                objectName: "messageCancel"
                vertical: false
                visible: box.hasCancel
                implicitWidth: Math.max(VxStyle.size("messageButtonMinWidth"), implicitContentWidth + 2 * VxStyle.size("gapLarge"))
                text: MyMessageDialog.btn3Text !== "" ? MyMessageDialog.btn3Text : qsTr("Cancel")
                onClicked: box.answer(null)
            }
        }
    }
}
