import QtQuick 2.15
import Vexil 1.0
import "../component"

// A side view of one support drawn from the current parameters: contact
// ball, tip, pillar and base, to scale with each other. SupportPara's
// objectName changes with every parameter change, which repaints it.
Canvas {
    id: sketch
    readonly property string stamp: SupportPara.objectName
    onStampChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        const p = SupportPara
        const ball = p.supportTouchTipShape === qsTranslate("SupportPara", "None") ? 0 : p.supportTouchTipDiameter
        const base = p.supportBottomShape === qsTranslate("SupportPara", "None") ? 0 : p.supportBottomThickness
        const pillar = Math.max(2 * p.supportTipLength, 2)
        const total = ball + p.supportTipLength + pillar + base
        const widest = Math.max(p.supportBottomDiameter, p.supportTipDownDiameter, p.supportMiddleDiameter, ball, 0.1)
        const scale = Math.min((height - 8) / Math.max(total, 0.1), (width - 8) / (3 * widest))
        const cx = width / 2
        let y = 4
        ctx.fillStyle = VxStyle.accent
        if (ball > 0) {
            ctx.beginPath()
            ctx.arc(cx, y + ball * scale / 2, ball * scale / 2, 0, 2 * Math.PI)
            ctx.fill()
            y += ball * scale
        }
        // The tip narrows from its lower diameter up to its upper one.
        const up = p.supportTipUpDiameter * scale / 2, down = p.supportTipDownDiameter * scale / 2
        const tipEnd = y + p.supportTipLength * scale
        ctx.beginPath()
        ctx.moveTo(cx - up, y); ctx.lineTo(cx + up, y)
        ctx.lineTo(cx + down, tipEnd); ctx.lineTo(cx - down, tipEnd)
        ctx.closePath()
        ctx.fill()
        y = tipEnd
        const half = p.supportMiddleDiameter * scale / 2
        ctx.fillRect(cx - half, y, 2 * half, pillar * scale)
        y += pillar * scale
        if (base > 0) {
            const foot = p.supportBottomDiameter * scale / 2
            ctx.beginPath()
            ctx.moveTo(cx - half, y); ctx.lineTo(cx + half, y)
            ctx.lineTo(cx + foot, y + base * scale); ctx.lineTo(cx - foot, y + base * scale)
            ctx.closePath()
            ctx.fill()
        }
    }
}
