/*
 * Collects the measuring overlay's lines as point pairs, colours them and draws them in one call
 * through the "line" renderer. Mode 1 gathers box edges of selected models; any other non-zero
 * mode gathers the segments and draws their end balls on the way. The balls use another renderer,
 * so they are finished before the line program is bound. The append helpers add to the caller's
 * list and always in pairs, as the line drawing needs.
 */
#include "view/render/MeasureLines.h"

#include <QMatrix4x4>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "tools/RotateOp.h"
#include "view/MeasurePainter.h"
#include "view/WindowOpPara.h"
#include "view/render/ModelEditBall.h"
#include "view/render/RenderBase.h"
#include "view/render/RenderProxy.h"

namespace measureLines {

// Each head stroke runs from an end point to a spot 0.3 along the shaft and 0.3 to the side. The
// sideways direction is the cross product of the shaft direction with itself turned 10 degrees
// about y, which is perpendicular to the shaft.
void appendArrowLine(const QVector3D& a, const QVector3D& b, QVector<QVector3D>& points)
{
    const QVector3D d = (b - a).normalized();
    QMatrix4x4 turn;
    turn.rotate(10, 0, 1, 0);
    const QVector3D v = turn.map(0.3f * d);
    QVector3D s = QVector3D::crossProduct(d, v).normalized() * 0.3f;
    // On a segment shorter than the sideways reach, the reach drops to a third: at length 0.2 it
    // is 0.1 instead of 0.3.
    if (s.length() > a.distanceToPoint(b))
        s /= 3;
    points << a << a + 0.3f * d + s << a << a + 0.3f * d - s << b << b - 0.3f * d + s << b << b - 0.3f * d - s
           << a << b;
}

void appendDashedLine(const QVector3D& a, const QVector3D& b, QVector<QVector3D>& points)
{
    const QVector3D d = (b - a).normalized();
    // Coinciding points have no direction; without this return the step would be zero and the loop
    // would not advance.
    if (d.isNull())
        return;
    const QVector3D step = 0.2f * d;
    // Each dash is computed from a, so rounding does not add up. A length of 0.5 gives dashes 0 to
    // 0.2 and 0.4 to 0.5, the second cut at b. A length of 0.3 gives one dash, as the next would
    // start beyond b.
    for (int k = 0;; ++k) {
        const QVector3D from = a + float(2 * k) * step;
        QVector3D to = a + float(2 * k + 1) * step;
        if (QVector3D::dotProduct(b - to, d) < 0)
            to = b;
        points << from << to;
        if (to == b || QVector3D::dotProduct(b - (a + float(2 * k + 2) * step), d) < 0)
            break;
    }
}

} // namespace measureLines

namespace {

const QVector3D lineColour = QVector3D(78, 174, 238) / 255.0f;

// Expects corners 0 to 3 as one ring, 4 to 7 as the opposite ring, and corner i + 4 facing corner
// i.
void appendBoxEdges(const QVector<QVector3D>& c, QVector<QVector3D>& points)
{
    static const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                      {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : edges)
        points << c[e[0]] << c[e[1]];
}

} // namespace

void paintMeasureLines()
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    MeasurePainter* overlay = MeasurePainter::getInstance();
    if (view->uiModeSnapshot() == QLatin1String("preview") || !overlay || overlay->mode == 0 || !overlay->isVisible())
        return;
    QVector<QVector3D> points;
    if (overlay->mode == 1) {
        for (Model* model : ModelSet::getInstance()->models()) {
            if (model->_m_deleted || !model->_m_visible || !model->_m_selected)
                continue;
            const QVector<QVector3D> corners = RotateOp::getModelBoxCorners(model);
            if (corners.size() >= 8)
                appendBoxEdges(corners, points);
        }
    } else if (!overlay->segments.isEmpty()) {
        // A reference on purpose: the hover point is written back into the overlay's own segment,
        // so its stored length follows too. Off a model, the last end stays.
        MeasureSegment& last = overlay->segments.last();
        if (last.open && view->isHoverModel) {
            last.end = view->pickPoint;
            last.length = last.start.distanceToPoint(last.end);
        }
        for (int i = 0; i < overlay->segments.size(); ++i) {
            const MeasureSegment& segment = overlay->segments.at(i);
            if (overlay->auxiliarySegments.contains(i))
                measureLines::appendDashedLine(segment.start, segment.end, points);
            else
                measureLines::appendArrowLine(segment.start, segment.end, points);
            ModelEditBall::build(0.4f, &segment.start, 0.0f, 255, true);
            ModelEditBall::build(0.4f, &segment.end, 0.0f, 255, true);
        }
    }
    if (!points.isEmpty()) {
        QVector<float> floats;
        floats.reserve(points.size() * 6);
        for (const QVector3D& p : qAsConst(points))
            floats << p.x() << p.y() << p.z() << lineColour.x() << lineColour.y() << lineColour.z();
        RenderBase* line = RenderProxy::getInstance()->getRenderByName("line");
        if (line) {
            const float width = 1.5f;
            line->bind(&width);
            // Must come after bind, which turns depth testing on; it is turned on again before
            // release for whatever draws next.
            line->setExtraPara(nullptr, QString());
            line->setDat(5, floats.constData(), floats.size());
            line->draw();
            const bool depthOn = true;
            line->setExtraPara(&depthOn, QString());
            line->release();
        }
    }
    emit overlay->requestUpdate();
}
