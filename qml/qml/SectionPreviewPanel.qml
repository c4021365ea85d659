import QtQuick 2.15
import QtQuick.Layouts 1.15
import Vexil 1.0
import "../component"

// Shows where a plane square to one axis would cut the plate's models: the
// cut faces hatched, seen along that axis.
ToolPanel {
    id: panel
    title: qsTr("Section preview")
    property int axis: 2

    function showSection() { SectionPreview.show(panel.axis, position.value) }

    RowLayout {
        VxButton {
            objectName: "sectionAxisX"; vertical: false; text: "X"
            checked: panel.axis === 0; onClicked: { panel.axis = 0; panel.showSection() }
        }
        VxButton {
            objectName: "sectionAxisY"; vertical: false; text: "Y"
            checked: panel.axis === 1; onClicked: { panel.axis = 1; panel.showSection() }
        }
        VxButton {
            objectName: "sectionAxisZ"; vertical: false; text: "Z"
            checked: panel.axis === 2; onClicked: { panel.axis = 2; panel.showSection() }
        }
    }
    VxField {
        id: position
        objectName: "sectionPosition"
        Layout.fillWidth: true
        label: qsTr("At")
        unit: "mm"
        value: 0
        onCommitted: { position.value = value; panel.showSection() }
    }
    Canvas {
        id: drawing
        objectName: "sectionDrawing"
        Layout.fillWidth: true
        Layout.preferredHeight: width

        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.fillStyle = String(VxStyle.sectionBackground)
            ctx.fillRect(0, 0, width, height)
            var hatch = SectionPreview.hatchSegments()
            var edges = SectionPreview.outlineSegments()
            if (edges.length === 0)
                return
            // Fit the outline's bounds into the square, a margin kept.
            var minA = edges[0], maxA = edges[0], minB = edges[1], maxB = edges[1]
            for (var i = 0; i < edges.length; i += 2) {
                minA = Math.min(minA, edges[i]); maxA = Math.max(maxA, edges[i])
                minB = Math.min(minB, edges[i + 1]); maxB = Math.max(maxB, edges[i + 1])
            }
            var span = Math.max(maxA - minA, maxB - minB, 0.001)
            var scale = (width - 16) / span
            var offA = 8 + (width - 16 - (maxA - minA) * scale) / 2
            var offB = 8 + (height - 16 - (maxB - minB) * scale) / 2
            function stroke(lines, colour) {
                ctx.strokeStyle = colour
                ctx.lineWidth = 1
                ctx.beginPath()
                for (var j = 0; j + 3 < lines.length; j += 4) {
                    ctx.moveTo(offA + (lines[j] - minA) * scale, height - offB - (lines[j + 1] - minB) * scale)
                    ctx.lineTo(offA + (lines[j + 2] - minA) * scale, height - offB - (lines[j + 3] - minB) * scale)
                }
                ctx.stroke()
            }
            stroke(hatch, String(VxStyle.axes[panel.axis]))
            stroke(edges, String(VxStyle.sectionOutline))
        }
        Connections {
            target: SectionPreview
            function onPreviewChanged() { drawing.requestPaint() }
        }
        // Drawn with the theme's colours, so drawn again when they change.
        Connections {
            target: VxStyle
            function onRevisionChanged() { drawing.requestPaint() }
        }
    }
    VxLabel {
        objectName: "sectionSummary"
        Layout.fillWidth: true
        text: SectionPreview.cutModels === 0 ? qsTr("The plane meets no model")
                                             : qsTr("Models cut: %1, hatch lines: %2").arg(SectionPreview.cutModels).arg(SectionPreview.hatchLines)
    }
    RowLayout {
        VxButton {
            objectName: "sectionShow"; vertical: false; accent: true; text: qsTr("Show")
            onClicked: panel.showSection()
        }
        VxButton {
            objectName: "sectionClose"; vertical: false; text: qsTr("Close")
            onClicked: SectionPreview.panelVisible = false
        }
    }
}
