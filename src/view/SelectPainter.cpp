/*
 * Turns mouse input into a list of points and that list into a selection mask. doOperation picks
 * the mode, empties the list and shows the item; presses, hover moves and drags then add points or
 * move the last one. commitMask runs the same paint() that serves the screen, this time into the
 * mask image, and asks the view to redraw. Everything works on the shared points and mode, so a
 * new shape has to begin with doOperation, which clears what the last one left.
 */
#include "view/SelectPainter.h"

#include <QMouseEvent>
#include <QMutexLocker>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <climits>

#include "core/ThemePort.h"
#include "core/ViewStatePort.h"
#include "scene/AreaSelectData.h"
#include "scene/QmlSignalProxy.h"

namespace {

SelectPainter* lastSelectPainter = nullptr;

// The order of the names sets the mode numbers: "selectByRect" at index 0 gives 1, "selectByBrush"
// at index 5 gives 6. An unknown name gives 0, in which presses add no points.
int modeOf(const QString& op)
{
    static const char* const names[] = {"selectByRect",         "selectByPolygon", "selectByCurve",
                                        "selectByLine",         "selectByStraightLine", "selectByBrush"};
    for (int i = 0; i < 6; ++i) {
        if (op == QLatin1String(names[i]))
            return i + 1;
    }
    return 0;
}

} // namespace

SelectPainter::SelectPainter(QQuickItem* parent)
    : QQuickPaintedItem(parent)
    , deleteCursor(QPixmap(QStringLiteral(":/images/deleteCursor.png")), -1, -1)
    , brushSize(int(15 * ThemePort::instance()->r))
{
    // Between clicks no button is held, so the shape can follow the mouse only through hover
    // events.
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::AllButtons);
    setFlag(ItemAcceptsInputMethod, true);
    setFlag(ItemAcceptsDrops, true);
    lastSelectPainter = this;
}

SelectPainter::~SelectPainter()
{
    // An older item may be destroyed after a newer one has registered; the newer one's pointer
    // must then stay.
    if (lastSelectPainter == this)
        lastSelectPainter = nullptr;
}

SelectPainter* SelectPainter::getInstance()
{
    return lastSelectPainter;
}

void SelectPainter::setDecMaskWidth(int value)
{
    decMaskWidth = value;
    emit decMaskWidth_Notify();
}

void SelectPainter::doOperation(QString cmd, QString op, QMouseEvent* event)
{
    if (cmd != QLatin1String("start"))
        return;
    mode = modeOf(op);
    points.clear();
    update();
    setVisible(true);
    // For Escape, which leaves the selection.
    forceActiveFocus();
    if (event)
        mousePressEvent(event);
}

void SelectPainter::mousePressEvent(QMouseEvent* event)
{
    cursorPos = event->pos();
    QmlSignalProxy* hub = QmlSignalProxy::getInstance();
    if (hub->getFourViewsFlag())
        hub->updateActiveView(event->localPos());
    if (event->button() == Qt::LeftButton) {
        // Only the press that opens a rectangle may close it on its release.
        openingPress_ = points.isEmpty();
        switch (mode) {
        case 1:
        case 5:
            // The point goes in twice: the first copy is the fixed corner, the second follows the
            // mouse. With one copy, the next move would drag the start away.
            if (points.isEmpty())
                points << event->pos() << event->pos();
            break;
        case 2:
            // Each further press fixes the corner that was following the mouse and adds a new one
            // to follow. Pressing at A, moving to B and pressing there turns A, A into A, B and
            // then A, B, B.
            if (points.isEmpty())
                points << event->pos() << event->pos();
            else
                points << event->pos();
            break;
        case 3:
        case 4:
        case 6:
            if (points.isEmpty())
                points << event->pos();
            break;
        default:
            break;
        }
    } else if (event->button() == Qt::RightButton) {
        // The points stay in the list; the next doOperation clears them.
        setVisible(false);
        emit ViewStatePort::instance()->updateRequestSig();
    }
    update();
}

void SelectPainter::hoverMoveEvent(QHoverEvent* event)
{
    QQuickPaintedItem::hoverMoveEvent(event);
    cursorPos = event->pos();
    switch (mode) {
    case 1:
    case 2:
    case 5:
        if (!points.isEmpty())
            points.last() = event->pos();
        break;
    case 3:
    case 4:
    case 6:
        // Free-hand kinds record every move, but only once a press has begun the stroke.
        if (!points.isEmpty())
            points << event->pos();
        break;
    default:
        setCursor((event->modifiers() & Qt::AltModifier) ? deleteCursor : QCursor(Qt::ArrowCursor));
        break;
    }
    update();
}

void SelectPainter::mouseMoveEvent(QMouseEvent* event)
{
    cursorPos = event->pos();
    if (points.isEmpty())
        return;
    // A rectangle, polygon edge or straight line drawn with the button held
    // follows the mouse as it does between clicks.
    if (mode == 1 || mode == 2 || mode == 5)
        points.last() = event->pos();
    else if (mode == 3 || mode == 4 || mode == 6)
        points << event->pos();
    update();
}

void SelectPainter::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends this in place of the second press, so no extra point is added. The brush is left
    // out because its release has already committed the stroke.
    cursorPos = event->pos();
    if (mode >= 1 && mode <= 5)
        commitMask(event);
}

void SelectPainter::mouseReleaseEvent(QMouseEvent* event)
{
    cursorPos = event->pos();
    // A rectangle dragged open ends with the release; one opened by a click
    // follows the mouse until the double click.
    const bool dragged = openingPress_ && event->button() == Qt::LeftButton && !isSinglePoint_();
    openingPress_ = false;
    if (mode == 6 || (mode == 1 && dragged))
        commitMask(event);
}

void SelectPainter::wheelEvent(QWheelEvent* event)
{
    // A usual wheel notch reports 120, which changes the brush by 15 pixels.
    if ((event->modifiers() & Qt::ControlModifier) && mode == 6)
        brushSize += event->angleDelta().y() / 8;
}

void SelectPainter::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        points.clear();
        setVisible(false);
        emit ViewStatePort::instance()->updateRequestSig();
        return;
    }
    if (event->key() == Qt::Key_Alt) {
        setCursor(deleteCursor);
        update();
    }
}

void SelectPainter::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control || event->key() == Qt::Key_Alt)
        setCursor(Qt::ArrowCursor);
    update();
}

void SelectPainter::commitMask(QMouseEvent* event)
{
    {
        // Held while the selection's fields are written, so that a holder of the render mutex
        // never finds the mask, rectangle and operation half updated.
        QMutexLocker lock(&ViewStatePort::renderMutex());
        AreaSelectData* selection = AreaSelectData::getInstance();
        selection->mask = QImage(int(width()), int(height()), QImage::Format_ARGB32);
        // A new QImage has undefined pixels, so it must be cleared before anything is painted on
        // it.
        selection->mask.fill(0);
        QPainter painter(&selection->mask);
        if (points.isEmpty()) {
            // With its corners swapped to the extremes the rectangle is invalid and contains no
            // pixel.
            selection->maskRect = QRect(QPoint(INT_MAX, INT_MAX), QPoint(INT_MIN, INT_MIN));
        } else {
            const QRect bounds = points.boundingRect();
            selection->maskRect = QRect(bounds.topLeft(), bounds.bottomRight());
        }
        // Makes paint() fill the shape with the colour. It must be reset afterwards, or the shape
        // on screen would be filled too.
        maskPainting = true;
        paint(&painter);
        maskPainting = false;
        painter.end();
        setVisible(false);
        const Qt::KeyboardModifiers modifiers = event ? event->modifiers() : Qt::NoModifier;
        // Control gives 0, Alt gives 1 and neither gives 2; with both held Control wins. A missing
        // event counts as no modifiers.
        selection->operation = (modifiers & Qt::ControlModifier) ? 0 : (modifiers & Qt::AltModifier) ? 1 : 2;
        selection->maskReady = true;
    }
    // Sent after the lock is released, so that a slot called directly can take the render mutex
    // itself.
    emit ViewStatePort::instance()->updateRequestSig();
}

bool SelectPainter::isSinglePoint_() const
{
    return points.size() <= 1 || std::all_of(points.begin(), points.end(), [this](const QPoint& p) {
               return p == points.first();
           });
}

void SelectPainter::drawShape_(QPainter* painter, QPainter* shapePainter) const
{
    // A click without movement leaves two equal points. That draws a dot for the user and nothing
    // on the stencil.
    if (isSinglePoint_()) {
        if (!points.isEmpty())
            painter->drawPoint(points.first());
        return;
    }
    if (mode == 1 && points.size() == 2) {
        // Dragging up or to the left puts the second corner before the first; normalizing swaps
        // them so that width and height are not negative.
        const QRect rect = QRect(points[0], points[1]).normalized();
        painter->drawRect(rect);
        shapePainter->drawRect(rect);
    } else if (mode == 2 || mode == 3) {
        // With the odd-even rule, a part that a self-crossing outline encloses twice stays
        // unfilled.
        painter->drawPolygon(points, Qt::OddEvenFill);
        shapePainter->drawPolygon(points, Qt::OddEvenFill);
    } else if (mode >= 4 && mode <= 6) {
        painter->drawPolyline(points);
        shapePainter->drawPolyline(points);
    }
}

void SelectPainter::paint(QPainter* painter)
{
    painter->setBrush(QBrush(maskPainting ? color : QColor(QStringLiteral("#00FFFFFF"))));
    QPen pen(color);
    pen.setCapStyle(Qt::RoundCap);
    pen.setWidth(mode == 6 ? brushSize : penWidth);
    painter->setPen(pen);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);

    // The strip of decMaskWidth pixels at the right edge is neither dimmed nor part of the
    // stencil.
    const int w = std::max(int(width()) - decMaskWidth, 0);
    const int h = int(height());
    if (w <= 0 || h <= 0)
        return;
    // A stencil, white shape on black, that tells the loop below which pixels to leave undimmed.
    QImage shape(w, h, QImage::Format_RGB32);
    shape.fill(QColor(QStringLiteral("#000000")));
    QPainter shapePainter(&shape);
    QPen shapePen(Qt::white);
    shapePen.setWidth(1);
    shapePainter.setPen(shapePen);
    shapePainter.setBrush(Qt::white);
    drawShape_(painter, &shapePainter);
    shapePainter.end();

    QImage dimming(w, h, QImage::Format_ARGB32);
    // The colour is in alpha-first order: alpha 0x50 is 80 of 255, so the black covers about 31
    // percent.
    dimming.fill(QColor(QStringLiteral("#50000000")));
    if (!isSinglePoint_()) {
        for (int y = 0; y < h; ++y) {
            const QRgb* from = reinterpret_cast<const QRgb*>(shape.constScanLine(y));
            QRgb* to = reinterpret_cast<QRgb*>(dimming.scanLine(y));
            for (int x = 0; x < w; ++x) {
                // RGB32 pixels carry alpha 0xFF, so untouched black reads 0xFF000000; anything
                // else belongs to the shape and becomes fully transparent.
                if (from[x] != 0xFF000000u)
                    to[x] = 0x00000000u;
            }
        }
    }
    painter->drawImage(QRect(0, 0, w, h), dimming, QRect(0, 0, w, h));
    // Drawn after the dimming, so that the brush's outline is not darkened.
    if (mode == 6) {
        QPen outline(QColor(QStringLiteral("#4eaeee")));
        outline.setWidth(1);
        painter->setPen(outline);
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(QPointF(cursorPos), brushSize / 2.0, brushSize / 2.0);
    }
}
