/*
 * Turns presses in the view into world-space segments, keeps their labels in place on the screen
 * and paints the size boxes. A press either opens a segment or closes the open one; a queued
 * requestUpdate then leads to the labels being placed again under the render mutex. Labels find
 * their segment by index, so segments, labels and marked faces have to be added and dropped
 * together. switchMode picks the kind of measurement and decides when collected data is discarded.
 */
#include "view/MeasurePainter.h"

#include <QFontMetrics>
#include <QMutexLocker>
#include <QPainter>
#include <QVector4D>

#include <cmath>

#include "core/DistanceQueries.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "picture/DynGenerateQmlCtrl.h"
#include "tools/RotateOp.h"
#include "view/WindowOpPara.h"
#include "view/render/ApointFacesShow.h"

namespace {

MeasurePainter* lastMeasurePainter = nullptr;

QPointF midpoint(const QPointF& a, const QPointF& b)
{
    return (a + b) / 2;
}

} // namespace

MeasurePainter::MeasurePainter(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    lastMeasurePainter = this;
    WindowOpPara* view = WindowOpPara::getInstance();
    // Always queued: the measuring pass asks from inside the view's paint,
    // with the render mutex held, and the labels are placed under it.
    connect(this, &MeasurePainter::requestUpdate, this, &MeasurePainter::update_Slot, Qt::QueuedConnection);
    connect(view, &WindowOpPara::mouseLeftPress_Sig, this, &MeasurePainter::mouseLeftPress_slot);
    connect(view, &ViewStatePort::uiMode_Notify, this, &MeasurePainter::onUiModeChanged, Qt::DirectConnection);
}

MeasurePainter::~MeasurePainter()
{
    // A newer item may have registered before this one is destroyed; its pointer must survive.
    if (lastMeasurePainter == this)
        lastMeasurePainter = nullptr;
}

MeasurePainter* MeasurePainter::getInstance()
{
    return lastMeasurePainter;
}

bool MeasurePainter::normalsParallel(const QVector3D& a, const QVector3D& b)
{
    // A zero normal has no direction and would divide by zero, so it counts as not parallel. The
    // absolute value below lets opposite normals match: the limit is cos(0.5 degrees), about
    // 0.99996, so normals 179.8 degrees apart pass while normals 1 degree apart (0.99985) fail.
    const double la = a.length(), lb = b.length();
    if (la == 0.0 || lb == 0.0)
        return false;
    const double cosine = std::abs(double(QVector3D::dotProduct(a, b))) / (la * lb);
    return cosine >= std::cos(parallelToleranceDegrees * M_PI / 180.0);
}

QPointF MeasurePainter::project(const QVector3D& world)
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    // Dividing by w gives coordinates from -1 to 1 across the view; the y axis is then flipped
    // because item pixels count downwards. With a 1600 x 1200 viewport and a pixel ratio of 2 the
    // item is 800 x 600, and p = (0, 0.5) lands at (400, 150).
    const QVector3D p = (view->viewProjectionMatrix * QVector4D(world, 1.0f)).toVector3DAffine();
    const double r = view->devicePixelRatio > 0 ? view->devicePixelRatio : 1.0;
    const double w = view->viewportWidth / r, h = view->viewportHeight / r;
    return QPointF(w * (p.x() + 1) * 0.5, h - (p.y() + 1) * h * 0.5);
}

QObject* MeasurePainter::labels() const
{
    return DynGenerateQmlCtrl::getInstance();
}

void MeasurePainter::forgetAll_()
{
    segments.clear();
    auxiliarySegments.clear();
    ApointFacesShow::getInstance()->clear();
    DynGenerateQmlCtrl::getInstance()->clear();
}

void MeasurePainter::update_Slot()
{
    {
        QMutexLocker lock(&ViewStatePort::renderMutex());
        placeLabels_();
    }
    update();
}

void MeasurePainter::placeLabels_()
{
    if (mode < 2)
        return;
    DynGenerateQmlCtrl* labels = DynGenerateQmlCtrl::getInstance();
    bool moved = false;
    for (int i = 0; i < segments.size(); ++i) {
        const MeasureSegment& segment = segments.at(i);
        if (segment.length < 0)
            continue;
        // Guides take up segment indices but get no label, so a label's place in the list is not
        // its segment index: after two point-to-plane measurements the segments are 0 to 3 and the
        // labels carry 0 and 2.
        for (const std::unique_ptr<GeneratedLabel>& label : labels->labels) {
            if (label->index != i)
                continue;
            const QPointF at = midpoint(project(segment.start), project(segment.end));
            label->startX = int(at.x());
            label->startY = int(at.y());
            label->showStr = QStringLiteral("%1").arg(double(segment.length), 0, 'f', 2);
            moved = true;
            break;
        }
    }
    if (moved)
        labels->refresh();
}

void MeasurePainter::switchMode(const QString& text)
{
    const int previous = mode;
    {
        QMutexLocker lock(&ViewStatePort::renderMutex());
        if (text == QLatin1String("displaySize"))
            forgetAll_();
        DynGenerateQmlCtrl* labels = DynGenerateQmlCtrl::getInstance();
        if (text == QLatin1String("displaySize"))
            mode = 1;
        else if (text == QLatin1String("twoPointDistance"))
            mode = 2;
        else if (text == QLatin1String("pointToPlaneDistance"))
            mode = 3;
        else if (text == QLatin1String("parallelPlaneDistance"))
            mode = 4;
        else {
            mode = 0;
            forgetAll_();
        }
        // Choosing the shown mode again drops its data and hides the item below, but mode stays
        // set, so a further choice of it shows the item again. Changing directly from one distance
        // mode to another keeps the segments.
        if (mode != 0 && mode == previous && isVisible())
            forgetAll_();
        // Sizes are painted here; lengths show as labels.
        labels->setBVisible(mode >= 2);
    }
    if (mode == 0)
        setVisible(false);
    else if (mode == previous && isVisible())
        setVisible(false);
    else if (!isVisible())
        setVisible(true);
    update();
    emit WindowOpPara::getInstance()->updateRequestSig();
}

void MeasurePainter::onUiModeChanged()
{
    // The direct connection completes this before the emitting call returns. "none" matches no
    // mode, so the measurements are dropped as well as hidden.
    if (isVisible() && WindowOpPara::getInstance()->uiMode == QLatin1String("preview"))
        switchMode(QStringLiteral("none"));
}

// The foot of the picked plane under the segment's start: the segment ends
// there, and a guide runs from the clicked point to it.
void MeasurePainter::addFoot_()
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    MeasureSegment& last = segments.last();
    QVector3D foot;
    printerHelper::linePlaneIntersection(last.start, last.start + view->pickNormal, view->pickPoint,
                                         view->pickNormal, foot, 1e-5f);
    // The guide must take the clicked point before last.end is overwritten, and is appended only
    // after the final write to `last`, because append may reallocate and invalidate that
    // reference. With start (0, 0, 10), the plane z = 0 and a click at (3, 4, 0), the foot is the
    // origin, the length 10, and the guide runs from (3, 4, 0) to the origin.
    MeasureSegment guide;
    guide.start = last.end;
    guide.end = foot;
    guide.length = -1.0f;
    guide.open = false;
    last.end = foot;
    last.length = last.start.distanceToPoint(foot);
    segments.append(guide);
    auxiliarySegments.insert(segments.size() - 1, true);
}

// Runs inside the view's press handling, with the render mutex held.
void MeasurePainter::mouseLeftPress_slot(Qt::MouseButton, Qt::KeyboardModifiers)
{
    WindowOpPara* view = WindowOpPara::getInstance();
    if (mode == 0 || mode == 1 || !view->isHoverModel)
        return;
    Model* hovered = view->hoveredModel;
    ApointFacesShow* faces = ApointFacesShow::getInstance();
    if (!segments.isEmpty() && segments.last().open) {
        segments.last().open = false;
        // Between two points the second click only stops the end from following the cursor; there
        // is no plane to drop a foot on.
        if (mode == 2)
            return;
        // firstNormal comes from the click that opened the segment. On a mismatch that click's
        // segment, face and label are taken back, so the next press starts a new measurement.
        if (mode == 4 && !normalsParallel(view->pickNormal, firstNormal)) {
            segments.removeLast();
            faces->removeLastFace();
            DynGenerateQmlCtrl::getInstance()->removeLast();
            view->setDisappearProgressText(tr("Warn : The two planes are not parallel!"), 3000);
            return;
        }
        addFoot_();
        if (hovered)
            faces->addFace(view->hoveredTriangle, hovered, view->pressPickPoint);
        return;
    }
    MeasureSegment segment;
    segment.start = segment.end = view->pickPoint;
    segment.length = -1.0f;
    segment.open = true;
    segments.append(segment);
    firstNormal = view->pickNormal;
    // The new segment's label reads -1 until the segment has a length.
    const QPointF at = midpoint(project(segment.start), project(segment.end));
    DynGenerateQmlCtrl::getInstance()->addItem(segments.size() - 1, int(at.x()), int(at.y()),
                                               QStringLiteral("%1").arg(-1.0, 0, 'g'));
    // For parallel planes the first click already picks a plane; for point to plane it picks just
    // a point, so only the second click marks a face.
    if (mode == 4 && hovered)
        faces->addFace(view->hoveredTriangle, hovered, view->pressPickPoint);
}

void MeasurePainter::drawLabel_(QPainter* painter, const QPointF& at, const QString& text) const
{
    const QRect box = painter->fontMetrics().boundingRect(QRect(0, 0, 1000, 1000), Qt::AlignLeft | Qt::AlignTop, text);
    const int pw = painter->pen().width();
    // drawText puts the baseline at `at`, so the frame has to reach upwards by the text height.
    // With a pen of 2 and a text box of 50 x 18 the frame is 60 x 26 and starts 5 left of and 19
    // above `at`.
    painter->drawRect(QRectF(at.x() - 3 - pw, at.y() - 3 - box.height() + pw, box.width() + 6 + 2 * pw,
                             box.height() + 6 + pw));
    painter->drawText(at, text);
}

void MeasurePainter::paint(QPainter* painter)
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    if (!painter || view->uiMode == QLatin1String("preview"))
        return;
    painter->setBrush(Qt::white);
    QPen pen(penColour);
    pen.setWidth(penWidth);
    painter->setPen(pen);
    QFont font = painter->font();
    font.setPixelSize(16);
    painter->setFont(font);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    if (mode == 1) {
        for (Model* model : ModelSet::getInstance()->models()) {
            if (model->_m_deleted || !model->_m_visible || !model->_m_selected)
                continue;
            const QVector<QVector3D> c = RotateOp::getModelBoxCorners(model);
            if (c.size() < 8)
                continue;
            // The absolute value makes the result independent of which end of a box edge comes
            // first in the corner list.
            const auto value = [](float v) { return QStringLiteral("%1").arg(double(std::abs(v)), 0, 'f', 2); };
            drawLabel_(painter, midpoint(project(c[5]), project(c[6])),
                       QStringLiteral("x = %1").arg(value(c[5].x() - c[6].x())));
            drawLabel_(painter, midpoint(project(c[6]), project(c[7])),
                       QStringLiteral("y = %1").arg(value(c[7].y() - c[6].y())));
            drawLabel_(painter, midpoint(project(c[3]), project(c[7])),
                       QStringLiteral("z = %1").arg(value(c[7].z() - c[3].z())));
        }
        return;
    }
    // Lengths are QML labels (placeLabels_), not painted.
}
