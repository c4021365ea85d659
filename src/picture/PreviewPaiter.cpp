/*
 * Shows one layer image through a movable, scalable window and keeps the print summary with its
 * time estimate. Input handlers change the centre, scale or pointer, updateViewRect turns centre
 * and scale into the visible rectangle, and paint draws that part of displayImage with the lens on
 * top. Summary writes take summaryMutex, release it, recompute the time and only then send the
 * notifies, because the slots read the summary back through the same mutex. The hub port carries
 * the zoom signals in and the current scale out.
 */
#include "picture/PreviewPaiter.h"

#include "slicer/PrintTimeEstimate.h"

#include "core/SaturatingCast.h"
#include "core/ViewStatePort.h"
#include "picture/PixelProcessSave.h"
#include "settings/CurrentMachinePara.h"
#include "settings/FileDialogPort.h"
#include "slicer/IslandListPort.h"
#include "slicer/LonelyIslandTools.h"
#include "slicer/SignalHubPort.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QPainter>
#include <QPainterPath>

#include <atomic>
#include <cmath>

namespace {
const QColor lensColour(QStringLiteral("#4eaeee"));
} // namespace

PreviewPaiter::PreviewPaiter(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    // Read once here; the later conversions between item units and device pixels use this stored
    // value.
    devicePixelRatio = ViewStatePort::instance()->devicePixelRatio;
    // The ramp starts as zeros, so it is filled before anything can be painted through it.
    updateColorRamp();
    SignalHubPort* hub = SignalHubPort::instance();
    connect(hub, &SignalHubPort::enlargeSignals, this, &PreviewPaiter::qmlEnlargeSlots);
    connect(hub, &SignalHubPort::shrinkSignals, this, &PreviewPaiter::qmlShrinkSlots);
    connect(hub, &SignalHubPort::nowScaleChangeSignals, this, &PreviewPaiter::qmlNowScaleChangeSlots);
    setFlag(ItemAcceptsInputMethod, true);
    setFlag(ItemAcceptsDrops, true);
    viewLeft = viewTop = 0;
    viewRight = width() * devicePixelRatio;
    viewBottom = height() * devicePixelRatio;
    viewScale = 1.0;
    hub->setInitScale(1.0f);
    // Without this Qt Quick delivers no hoverMoveEvent, and the lens would follow the pointer only
    // during a drag.
    setAcceptHoverEvents(true);
    // A Qt Quick item accepts no mouse button by default, so press, drag and release depend on
    // this line.
    setAcceptedMouseButtons(Qt::AllButtons);
}

PreviewPaiter::~PreviewPaiter() = default;

PreviewPaiter* PreviewPaiter::getInstance()
{
    // Gives null both when no port is current and when the current port is another kind of
    // LayerPreviewPort.
    return dynamic_cast<PreviewPaiter*>(LayerPreviewPort::current());
}

void PreviewPaiter::editPrintSummary(const std::function<void(PrintSummary&)>& edit)
{
    {
        QMutexLocker lock(&summaryMutex);
        // The callback runs with the mutex held. It must work on the reference it is given and not
        // call printSummary() or a getter, which would wait for the same non-recursive mutex
        // forever.
        edit(summary);
    }
    // Outside the lock, since updatePrintTime takes it again; before the announcement, so that
    // readers of the time get the new estimate.
    updatePrintTime(0);
    announceSummary_();
}

void PreviewPaiter::announceSummary_()
{
    // Every notify of the summary, from volume_Notify to the last of the
    // print parameters; moc numbers the signals in declaration order.
    const QMetaObject* meta = metaObject();
    // Both names must match the header's declarations: indexOfSignal gives -1 for an unknown name,
    // and the loop then sends nothing. A summary signal declared outside this range is not
    // announced.
    const int first = meta->indexOfSignal("volume_Notify()");
    const int last = meta->indexOfSignal("bottomLayerDropHeight2_Notify()");
    for (int index = first; index >= 0 && index <= last; ++index)
        if (meta->method(index).methodType() == QMetaMethod::Signal)
            meta->method(index).invoke(this, Qt::DirectConnection);
}

// toFloat reads the C locale, so "0.05" is accepted and "0,05" stores 0. The cast to double is
// needed because the template deduces one type from both the field and the value.
void PreviewPaiter::writeSummaryNumber_(double PrintSummary::*field, const QString& text,
                                        void (PreviewPaiter::*notify)())
{
    // Typed text is read as a float; text that is no number stores 0.
    writeSummaryValue_(field, double(text.toFloat()), notify, true);
}

PreviewPaiter::PrintSummary PreviewPaiter::printSummary() const
{
    QMutexLocker lock(&summaryMutex);
    return summary;
}

void PreviewPaiter::resetPrintInfo()
{
    // Going through editPrintSummary also recomputes the estimate and announces the blanked
    // values.
    editPrintSummary([](PrintSummary& s) { s.blankPrintValues(); });
}

double PreviewPaiter::compensationSeconds_() const
{
    return PrintTimeEstimate::compensationOf(*CurrentMachinePara::getInstance());
}

double PreviewPaiter::layerMotionTime(bool bottom) const
{
    // Works on a copy of the summary, so the mutex is already free while the motion time is
    // computed.
    return PrintTimeEstimate::motionTime(printSummary(), bottom);
}

double PreviewPaiter::updatePrintTime(int /*mode*/)
{
    // Fetched before the lock, which keeps the machine settings lookup out of the locked section.
    const double c = compensationSeconds_();
    double result = 0.0;
    {
        QMutexLocker lock(&summaryMutex);
        // When no estimate can be made the caller gets 0 and no notify is sent.
        if (!PrintTimeEstimate::update(summary, c))
            return 0.0;
        result = summary.printTimeSeconds;
    }
    // Sent after the lock has ended: a directly connected slot that reads timeText() locks the
    // mutex itself and would deadlock inside the block.
    emit time_Notify();
    return result;
}

QString PreviewPaiter::timeText() const
{
    // An estimate made from an opened file's values may be out of any range:
    // the text stops at the most whole seconds an int holds.
    const int s = saturatingCast<int>(printSummary().printTimeSeconds);
    // 3725 seconds give h = 1, m = 125 / 60 = 2 and r = 5, shown as "1h2m5s"; the parts are not
    // padded with zeros.
    const int h = s / 3600;
    const int m = (s % 3600) / 60;
    const int r = (s % 3600) % 60;
    return QStringLiteral("%1h%2m%3s").arg(h).arg(m).arg(r);
}

QString PreviewPaiter::priceText() const
{
    // One snapshot, so the number and its unit come from the same state of the summary.
    const PrintSummary s = printSummary();
    return QStringLiteral("%1").arg(s.priceValue) + s.priceUnit;
}

void PreviewPaiter::setLayerImageSize(int width, int height, float aspect)
{
    const double ratio = devicePixelRatio;
    // At least one pixel each way, because both sizes are divisors in the scale below.
    viewPixelWidth = std::max(1, int(this->width() * ratio));
    viewPixelHeight = std::max(1, int(this->height() * ratio));
    pixelAspect = aspect;
    viewCenterX = float(width * ratio) / (2 * ratio);
    viewCenterY = float(height * ratio) / (2 * ratio);
    pointerX = int(viewCenterX);
    pointerY = int(viewCenterY);
    // The scale is image pixels per device pixel, so a larger value shows more of the layer. The
    // larger of the two ratios makes the whole image fit, and 1.2 leaves a margin: at ratio 1, a
    // 2000 x 2000 image in a 1000 x 500 item gives max(4, 2) * 1.2 = 4.8, and 500 rows then span
    // 2400 image pixels.
    viewScale = std::max(float(height * ratio) / viewPixelHeight, float(width * ratio) / viewPixelWidth) * 1.2 / ratio;
    // The image is kept when its size has not changed, so setting the same size again resets the
    // view but not the pixels.
    if (width != layerImageWidth || height != layerImageHeight || layerImage.isNull()) {
        layerImageWidth = width;
        layerImageHeight = height;
        layerImage = QImage(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
    }
    SignalHubPort::instance()->setInitScale(float(viewScale));
    IslandListPort::instance()->setInitialView(QPointF(viewCenterX, viewCenterY), viewScale);
    updateViewRect();
}

void PreviewPaiter::setViewCentre(double x, double y)
{
    viewCenterX = x;
    viewCenterY = y;
}

void PreviewPaiter::setViewScale(double scale)
{
    viewScale = scale;
}

void PreviewPaiter::updateViewRect()
{
    SignalHubPort::instance()->setScaleNow(float(viewScale));
    // Only the horizontal extent is stretched by pixelAspect. With 1000 device pixels, aspect 1,
    // scale 2 and centre 960 the view runs from -40 to 1960; it may reach past the image.
    const double halfWidth = viewPixelWidth * pixelAspect * viewScale * 0.5;
    viewLeft = viewCenterX - halfWidth;
    viewRight = viewCenterX + halfWidth;
    const double halfHeight = viewPixelHeight * viewScale * 0.5;
    viewTop = viewCenterY - halfHeight;
    viewBottom = viewCenterY + halfHeight;
}

void PreviewPaiter::updateColorRamp()
{
    const ViewStatePort* view = ViewStatePort::instance();
    const QColor background = view->previewBackground(), foreground = view->previewForeground();
    const int r0 = background.red(), g0 = background.green(), b0 = background.blue();
    const int r1 = foreground.red(), g1 = foreground.green(), b1 = foreground.blue();
    // Level 0 gives the background and 255 the foreground. With red going from 0 to 200, level 128
    // gives 128 * 200 / 255 = 100. The differences are signed, so a foreground darker than the
    // background works too.
    for (int i = 0; i < 256; ++i)
        greyColorRamp[size_t(i)] =
            qRgba(r0 + (i * (r1 - r0)) / 255, g0 + (i * (g1 - g0)) / 255, b0 + (i * (b1 - b0)) / 255, 255);
}

void PreviewPaiter::refreshColours()
{
    if (PreviewPaiter* preview = getInstance()) {
        preview->updateColorRamp();
        preview->update();
    }
}

QImage PreviewPaiter::displayImage()
{
    QImage* shown = &layerImage;
    QImage mapped;
    if (greyMappingEnabled) {
        // A fresh copy each time: the layer itself keeps its grey levels.
        mapped = layerImage.copy();
        // Only pixels with equal red, green and blue go through the ramp; coloured pixels stay as
        // they are. The island edits are drawn after this loop, so a grey edit colour is not
        // mapped.
        for (int y = 0; y < mapped.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(mapped.scanLine(y));
            for (int x = 0; x < mapped.width(); ++x)
                if (qRed(row[x]) == qGreen(row[x]) && qGreen(row[x]) == qBlue(row[x]))
                    row[x] = greyColorRamp[size_t(qRed(row[x]))];
        }
        shown = &mapped;
    }
    // Painting must not create the island service: only an existing one draws.
    if (PixelProcessSave* pixels = PixelProcessSave::existingInstance())
        pixels->paintIslandPixels(LonelyIslandTools::getInstance()->getModelCurrentLayer(), shown);
    return *shown;
}

void PreviewPaiter::paint(QPainter* painter)
{
    if (layerImage.isNull() || layerImage.width() == 0 || layerImage.height() == 0)
        return;
    const QImage shown = displayImage();
    const double ratio = devicePixelRatio;
    painter->setViewport(0, 0, viewPixelWidth, viewPixelHeight);
    // The target is in item units, hence the division by the ratio, while the source is in
    // layer-image pixels.
    const QRectF target(0, 0, viewPixelWidth / ratio, viewPixelHeight / ratio);
    const QRectF source(QPointF(viewLeft, viewTop), QPointF(viewRight, viewBottom));
    painter->drawImage(target, shown, source);
    if (SignalHubPort::instance()->getOpenMagnifyingGlass())
        paintMagnifier_(painter, shown);
}

PreviewPaiter::Magnifier PreviewPaiter::magnifierGeometry(int size, int zoom, double scale)
{
    Magnifier lens;
    // Size 200, zoom 2 and scale 0.5 give int(200 / 4) * 0.5 = 25, so the cell is 51 and the lens
    // 51 * 3 = 153. A zoom below 1 counts as 1, which avoids a division by zero.
    lens.half = int(std::lround(int(float(size) / float(2 * std::max(zoom, 1))) * scale));
    lens.cell = 2 * lens.half + 1;
    // A whole multiple of the cell; a cell larger than the lens (a view
    // zoomed far out) is shown shrunk to the lens rather than not at all.
    lens.magnified = lens.cell <= size ? lens.cell * (size / lens.cell) : size;
    return lens;
}

QPoint PreviewPaiter::imagePixelUnderPointer() const
{
    // The inverse of the mapping in updateViewRect: the pointer's offset from the middle of the
    // item, times the scale, plus the centre. In a 1000 pixel wide item, pointer 600 at scale 2,
    // aspect 1 and centre 960 hits column 1160.
    return QPoint(int((pointerX - viewPixelWidth / 2) * viewScale * pixelAspect + viewCenterX),
                  int((pointerY - viewPixelHeight / 2) * viewScale + viewCenterY));
}

void PreviewPaiter::paintMagnifier_(QPainter* painter, const QImage& shown) const
{
    const SignalHubPort* hub = SignalHubPort::instance();
    const QPoint centre = imagePixelUnderPointer();
    if (centre.x() < 0 || centre.x() > shown.width() || centre.y() < 0 || centre.y() > shown.height())
        return;
    const Magnifier lens = magnifierGeometry(hub->getOpenMagnifySize(), hub->getOpenMagnifyMultiple(), viewScale);
    const int k = lens.magnified;
    if (k <= 0)
        return;
    // FastTransformation takes the nearest pixel, so image pixels stay sharp blocks. The ARGB
    // format is needed for the transparent corners cut below.
    QImage magnified = shown.copy(centre.x() - lens.half, centre.y() - lens.half, lens.cell, lens.cell)
                           .scaled(k, k, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                           .convertToFormat(QImage::Format_ARGB32);
    {
        // Only the inscribed circle stays: a round lens.
        QImage mask(k, k, QImage::Format_RGB32);
        mask.fill(Qt::black);
        QPainter maskPainter(&mask);
        maskPainter.setPen(Qt::NoPen);
        maskPainter.setBrush(Qt::white);
        maskPainter.drawEllipse(0, 0, k, k);
        maskPainter.end();
        // The mask is compared without its top byte, because an RGB32 pixel carries 0xFF there
        // even when it is black.
        for (int y = 0; y < k; ++y) {
            const QRgb* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
            QRgb* row = reinterpret_cast<QRgb*>(magnified.scanLine(y));
            for (int x = 0; x < k; ++x)
                if ((m[x] & 0xFFFFFF) == 0)
                    row[x] = 0;
        }
    }
    {
        // The image pixel under the pointer, outlined in the middle cell.
        QPainter cellPainter(&magnified);
        cellPainter.setPen(lensColour);
        // With cell 51 and lens 153, c is 25 and w is 3, so the outline runs from 75 to 78.
        const int c = lens.cell / 2, w = magnified.width() / lens.cell, h = magnified.height() / lens.cell;
        cellPainter.drawLine(c * w, c * h, c * w, (c + 1) * h);
        cellPainter.drawLine((c + 1) * w, c * h, (c + 1) * w, (c + 1) * h);
        cellPainter.drawLine(c * w, c * h, (c + 1) * w, c * h);
        cellPainter.drawLine(c * w, (c + 1) * h, (c + 1) * w, (c + 1) * h);
    }
    // The lens lies below and right of the pointer, its 45-degree point on it.
    const int n = int(k / 2 - std::sin(M_PI / 4) * (k / 2));
    const QPen previous = painter->pen();
    painter->drawImage(QPoint(pointerX - n, pointerY - n), magnified);
    painter->setPen(lensColour);
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(pointerX - n, pointerY - n, k, k);
    painter->setPen(previous);
}

void PreviewPaiter::updateSize(int width, int height)
{
    viewPixelWidth = int(width * devicePixelRatio);
    viewPixelHeight = int(height * devicePixelRatio);
    // Centre and scale stay as they were, so a larger item shows more of the layer instead of
    // enlarging it.
    updateViewRect();
    update();
}

void PreviewPaiter::zoomTo_(double scale)
{
    // The centre is left alone, so zooming works around the middle of the view and not around the
    // pointer.
    viewScale = scale;
    updateViewRect();
    update();
}

void PreviewPaiter::qmlEnlargeSlots()
{
    const int step = SignalHubPort::instance()->getEnlargeNum();
    // A step of 0 would divide by zero. A step of 2 takes the scale from 1.0 to 0.5, which doubles
    // the picture.
    if (step != 0)
        zoomTo_(viewScale / step);
}

void PreviewPaiter::qmlShrinkSlots()
{
    zoomTo_(viewScale * SignalHubPort::instance()->getShrinkNum());
}

void PreviewPaiter::qmlNowScaleChangeSlots()
{
    zoomTo_(double(SignalHubPort::instance()->getScaleNow()));
}

void PreviewPaiter::setPreviewPainterMode(int value)
{
    previewPainterMode = value;
    emit previewPainterMode_Notify();
}

void PreviewPaiter::setFormatBrushModeSelColor(bool value)
{
    formatBrushModeSelColor = value;
    emit formatBrushModeSelColor_Notify();
}

void PreviewPaiter::setEditPixelBrushWidth(int value)
{
    editPixelBrushWidth = value;
    emit editPixelBrushWidth_Notify();
}

void PreviewPaiter::setFormatBrushWidth(int value)
{
    formatBrushWidth = value;
    emit formatBrushWidth_Notify();
}

void PreviewPaiter::setFormatBrushColor(uint value)
{
    formatBrushColor = value;
    emit formatBrushColor_Notify();
}

void PreviewPaiter::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    ViewStatePort* view = ViewStatePort::instance();
    switch (event->key()) {
    case Qt::Key_Space:
        // A held key repeats its press: the animation flips once, not back
        // and forth for as long as the key is down.
        if (!event->isAutoRepeat())
            view->toggleLayerViewAnimation();
        break;
    case Qt::Key_D:
        if (ctrl)
            FileDialogPort::instance()->show(QStringLiteral("load_pattern_file"));
        break;
    case Qt::Key_E:
        if (ctrl) {
            // Set before the dialog is shown, so the flag is already on when a file is chosen.
            subPictureExportEnabled = true;
            FileDialogPort::instance()->show(QStringLiteral("save_slicer"));
        }
        break;
    case Qt::Key_S:
        if (ctrl)
            FileDialogPort::instance()->show(QStringLiteral("save_preview_img"));
        break;
    case Qt::Key_Escape:
        SignalHubPort::instance()->setOpenMagnifyingGlass(false);
        view->startLayerViewAnimotion(QStringLiteral("stop"), -1);
        update();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Ctrl is tested first, so Ctrl+Shift+Enter runs down.
        if (ctrl)
            view->startLayerViewAnimotion(QStringLiteral("down"), 1);
        else if (shift)
            view->startLayerViewAnimotion(QStringLiteral("up"), 1);
        break;
    case Qt::Key_Up:
        view->stepLayerUp(int(event->modifiers()));
        break;
    case Qt::Key_Down:
        view->stepLayerDown(int(event->modifiers()));
        break;
    default:
        // Keys not handled here are left unaccepted, so that Qt offers them to the parent item. A
        // handled key is accepted even if its modifier is missing.
        event->ignore();
        return;
    }
    event->accept();
}

void PreviewPaiter::storePointer_(const QPointF& position)
{
    pointerX = int(std::lround(position.x() * devicePixelRatio));
    pointerY = int(std::lround(position.y() * devicePixelRatio));
}

void PreviewPaiter::mousePressEvent(QMouseEvent* event)
{
    storePointer_(event->localPos());
    // Key events reach only the item with active focus, so a click makes the shortcuts above work.
    forceActiveFocus(Qt::MouseFocusReason);
    event->accept();
}

void PreviewPaiter::mouseMoveEvent(QMouseEvent* event)
{
    // Dragging moves the picture with the pointer.
    const int dx = int(event->localPos().x() * devicePixelRatio - pointerX);
    // Both offsets are measured from the stored pointer, so storePointer_ may run only after them.
    const int dy = int(event->localPos().y() * devicePixelRatio - pointerY);
    // Subtracted, so the picture follows the pointer: 10 pixels to the right at scale 2 and aspect
    // 1 move the centre 20 image pixels to the left.
    viewCenterX -= dx * viewScale * pixelAspect;
    viewCenterY -= dy * viewScale;
    storePointer_(event->localPos());
    updateViewRect();
    update();
}

void PreviewPaiter::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void PreviewPaiter::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

void PreviewPaiter::wheelEvent(QWheelEvent* event)
{
    // One usual wheel notch of 120 gives 1 - 0.05 = 0.95, a smaller scale and so a closer view;
    // -120 gives 1.05.
    const float factor = 1.0f - float(event->angleDelta().y()) / 2400.0f;
    zoomTo_(double(factor) * viewScale);
    event->accept();
}

void PreviewPaiter::hoverMoveEvent(QHoverEvent* event)
{
    pointerX = int(event->posF().x());
    pointerY = int(event->posF().y());
    // A repaint for each hover move is spent only when the lens is open or a painter mode other
    // than 0 is set.
    if (SignalHubPort::instance()->getOpenMagnifyingGlass() || previewPainterMode != 0)
        update();
    QQuickPaintedItem::hoverMoveEvent(event);
}
