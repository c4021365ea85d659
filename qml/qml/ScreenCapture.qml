import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// Screenshots and recordings as the user meets them: the selection over the
// grabbed screen with its save and copy buttons, the recording panel that
// picks frame rate and length, and the bar that counts a recording down.
Item {
    id: capture
    objectName: "screenCapture"
    property var window
    property bool recordPanelOpen: false
    // The watermark shown over the view while recording.
    property var watermark: null
    readonly property string watermarkText: watermark ? watermark.userLines : ""

    // --- the selection over the grabbed screen -----------------------------
    Item {
        id: selection
        objectName: "screenShotSelection"
        anchors.fill: parent
        visible: ScreenShot.screenShotVisible
        property rect area: Qt.rect(0, 0, 0, 0)
        // "" selects the region; the others draw over it.
        property string tool: ""
        onVisibleChanged: {
            area = Qt.rect(0, 0, 0, 0)
            tool = ""
            annotation.clear()
        }
        focus: visible
        Keys.onEscapePressed: ScreenShot.screenShotVisible = false

        // The grab shows the screen as it was, placed where the window lies.
        Image {
            x: capture.window ? -capture.window.x : 0
            y: capture.window ? -capture.window.y : 0
            source: selection.visible ? ScreenShot.imagePath : ""
            cache: false
        }
        Rectangle { anchors.fill: parent; color: VxStyle.captureShade }
        Rectangle {
            x: selection.area.x; y: selection.area.y
            width: selection.area.width; height: selection.area.height
            color: "transparent"
            border.color: VxStyle.accent
            border.width: VxStyle.pixels("captureOutline")
        }
        // The user's drawings over the region, saved with it.
        ScreenShotPainter {
            id: annotation
            objectName: "screenShotAnnotation"
            x: selection.area.x; y: selection.area.y
            width: selection.area.width; height: selection.area.height
            // A region of another size starts on a fresh canvas.
            onWidthChanged: reInit()
            onHeightChanged: reInit()
        }
        MouseArea {
            anchors.fill: parent
            property point start
            property point last
            onPressed: {
                start = last = Qt.point(mouse.x - selection.area.x, mouse.y - selection.area.y)
                if (selection.tool === "") {
                    start = Qt.point(mouse.x, mouse.y)
                    selection.area = Qt.rect(mouse.x, mouse.y, 0, 0)
                    annotation.clear()
                } else if (selection.tool === "text") {
                    annotation.drawText(start.x, start.y, annotationText.text, 18)
                }
            }
            onPositionChanged: {
                const here = Qt.point(mouse.x - selection.area.x, mouse.y - selection.area.y)
                switch (selection.tool) {
                case "":
                    selection.area = Qt.rect(Math.min(start.x, mouse.x), Math.min(start.y, mouse.y),
                                             Math.abs(mouse.x - start.x), Math.abs(mouse.y - start.y))
                    break
                case "line": annotation.drawLine(start.x, start.y, here.x, here.y); break
                case "arrow": annotation.drawArrow(start.x, start.y, here.x, here.y); break
                case "rect": annotation.drawRect(start.x, start.y, here.x, here.y); break
                case "ellipse": annotation.drawEllipse(start.x, start.y, here.x, here.y); break
                case "brush":
                    annotation.drawBrush(last.x, last.y, here.x, here.y)
                    annotation.apply()
                    last = here
                    break
                }
            }
            onReleased: if (selection.tool !== "") annotation.apply()
        }
        RowLayout {
            visible: selection.area.width > 0 && selection.area.height > 0
            x: Math.max(0, Math.min(selection.area.x + selection.area.width - width, capture.width - width))
            y: Math.min(selection.area.y + selection.area.height + VxStyle.size("gap"), capture.height - height)
            spacing: VxStyle.size("gapSmall")
            Repeater {
                model: [["line", qsTr("Line")], ["brush", qsTr("Pen")], ["arrow", qsTr("Arrow")],
                        ["rect", qsTr("Box")], ["ellipse", qsTr("Oval")], ["text", qsTr("Text")]]
                delegate: VxButton {
                    objectName: "annotate_" + modelData[0]
                    vertical: false
                    checkable: true
                    checked: selection.tool === modelData[0]
                    text: modelData[1]
                    onClicked: selection.tool = checked ? modelData[0] : ""
                }
            }
            VxTextField {
                id: annotationText
                visible: selection.tool === "text"
                placeholderText: qsTr("Text")
                Layout.preferredWidth: VxStyle.size("captureFieldWidth")
            }
            Repeater {
                model: [1, 2, 4]
                delegate: VxButton { vertical: false; text: modelData + "px"; onClicked: annotation.setPenSize(modelData) }
            }
            Repeater {
                model: VxStyle.penColours
                delegate: Rectangle {
                    width: VxStyle.size("penSwatchSize"); height: width; radius: VxStyle.size("radius"); color: modelData
                    MouseArea { anchors.fill: parent; onClicked: annotation.setColor(modelData) }
                }
            }
            VxButton { objectName: "screenShotSave"; vertical: false; accent: true; text: qsTr("Save"); onClicked: selection.take(false) }
            VxButton { objectName: "screenShotCopy"; vertical: false; text: qsTr("Copy"); onClicked: selection.take(true) }
            VxButton { vertical: false; text: qsTr("Cancel"); onClicked: ScreenShot.screenShotVisible = false }
        }

        // The selection in screen coordinates.
        function take(toClipboard) {
            const left = (capture.window ? capture.window.x : 0) + area.x
            const top = (capture.window ? capture.window.y : 0) + area.y
            if (toClipboard)
                ScreenShot.saveToClipboard(left, top, left + area.width, top + area.height)
            else
                ScreenShot.captureScreen(left, top, left + area.width, top + area.height)
        }
    }

    // --- the recording panel ------------------------------------------------
    VxPanel {
        objectName: "recordPanel"
        visible: capture.recordPanelOpen
        anchors.centerIn: parent
        width: VxStyle.size("recordPanelWidth")
        height: recordColumn.implicitHeight + 2 * VxStyle.size("gapLarge")
        ColumnLayout {
            id: recordColumn
            anchors { fill: parent; margins: VxStyle.size("gapLarge") }
            spacing: VxStyle.size("gap")
            VxLabel { text: qsTr("Record the window as an animation"); font.bold: true }
            RowLayout {
                VxLabel { text: qsTr("Frames per second"); Layout.preferredWidth: VxStyle.size("recordLabelWidth") }
                VxField { id: fps; objectName: "recordFps"; decimals: 0; from: 1; to: 30; value: ScreenShot.recordFps; Layout.fillWidth: true
                          onCommitted: ScreenShot.recordFps = Math.round(value) }
            }
            RowLayout {
                VxLabel { text: qsTr("Length"); Layout.preferredWidth: VxStyle.size("recordLabelWidth") }
                VxField { id: seconds; objectName: "recordSeconds"; decimals: 1; from: 0.5; to: 60; value: 10; unit: "s"; Layout.fillWidth: true
                          onCommitted: value = value }
            }
            WatermarkFields { Layout.fillWidth: true; watermark: capture.watermark }
            RowLayout {
                Item { Layout.fillWidth: true }
                VxButton { vertical: false; text: qsTr("Cancel"); onClicked: capture.recordPanelOpen = false }
                VxButton {
                    objectName: "recordStart"
                    vertical: false
                    accent: true
                    text: qsTr("Start")
                    onClicked: {
                        capture.recordPanelOpen = false
                        const interval = 1000 / ScreenShot.recordFps
                        ScreenShot.setGifAnimationPara(interval, seconds.value * 1000)
                        ScreenShot.startGifAnimation(interval, seconds.value * 1000)
                    }
                }
            }
        }
    }

    // --- the recording bar --------------------------------------------------
    Rectangle {
        objectName: "recordBar"
        visible: ScreenShot.screenRecordVisible
        anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: VxStyle.size("recordBarTop") }
        width: recordRow.implicitWidth + 2 * VxStyle.size("gapWide")
        height: VxStyle.size("recordBarHeight")
        radius: VxStyle.size("filletStyleSize")
        color: VxStyle.bar
        RowLayout {
            id: recordRow
            anchors.centerIn: parent
            spacing: VxStyle.size("gapMedium")
            Rectangle { width: VxStyle.size("recordLampSize"); height: width; radius: width / 2; color: ScreenShot.bRecordIndicator ? VxStyle.recordOn : VxStyle.recordOff }
            VxLabel { objectName: "recordCountDown"; text: ScreenShot.countDownText }
            VxButton { objectName: "recordStop"; vertical: false; text: qsTr("Stop"); onClicked: ScreenShot.stopGifAnimation() }
        }
    }

    Connections {
        target: ScreenShot
        // The region is kept: ask where to save it.
        function onSaveButtonObjectNameChanged() {
            ScreenShot.screenShotVisible = false
            MyFileDialog.show("save_screenShot")
        }
        // A recording ran out: ask where to save the animation.
        function onScreenRecordObjectNameChanged() { MyFileDialog.show("save_gif") }
    }
}
