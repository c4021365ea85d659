/*
 * Holds one pending shape and one transparent canvas. The draw calls for dragged shapes overwrite
 * the pending shape with the latest positions and ask for a repaint; paint() shows the canvas with
 * that shape on top. apply() draws the shape into the canvas through the same code, so the
 * committed result matches the preview; text is committed without one. The canvas is made lazily:
 * canvasStale marks it as outdated, and the next draw call allocates a blank one in the item's
 * current size.
 */
#include "picture/ScreenShotPainter.h"

#include <QFont>
#include <QPainter>

#include <atomic>
#include <cmath>

namespace {
// What current() hands out. The atomic guards the pointer's value and does not keep the item
// alive.
std::atomic<ScreenShotPainter*> latest{nullptr};

// Back along the arrow and to either side of it, in pixels.
constexpr double kHeadLength = 15.0, kHeadHalfWidth = 7.5, kShaftInset = 5.0;
} // namespace

ScreenShotPainter::ScreenShotPainter(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    latest = this;
}

ScreenShotPainter::~ScreenShotPainter()
{
    // Clears the pointer if it still names this item. If a newer item has registered itself since,
    // the exchange fails and the newer one stays current.
    ScreenShotPainter* self = this;
    latest.compare_exchange_strong(self, nullptr);
}

ScreenShotPainter* ScreenShotPainter::current()
{
    return latest.load();
}

// Replaces the pending shape without committing it, which is how a drag moves its end point. A
// brush segment that is to stay therefore needs apply() before the next one.
void ScreenShotPainter::startShape_(Shape kind, int lastPosX, int lastPosY, int currPosX, int currPosY)
{
    shapeKind = kind;
    ensureCanvas_();
    shapeStart = QPoint(lastPosX, lastPosY);
    shapeEnd = QPoint(currPosX, currPosY);
    update();
}

void ScreenShotPainter::drawLine(int lastPosX, int lastPosY, int currPosX, int currPosY)
{
    startShape_(Line, lastPosX, lastPosY, currPosX, currPosY);
}

void ScreenShotPainter::drawBrush(int lastPosX, int lastPosY, int currPosX, int currPosY)
{
    startShape_(BrushSegment, lastPosX, lastPosY, currPosX, currPosY);
}

void ScreenShotPainter::drawArrow(int lastPosX, int lastPosY, int currPosX, int currPosY)
{
    startShape_(Arrow, lastPosX, lastPosY, currPosX, currPosY);
}

void ScreenShotPainter::drawRect(int lastPosX, int lastPosY, int currPosX, int currPosY)
{
    startShape_(Rectangle, lastPosX, lastPosY, currPosX, currPosY);
}

void ScreenShotPainter::drawEllipse(int lastPosX, int lastPosY, int currPosX, int currPosY)
{
    startShape_(Ellipse, lastPosX, lastPosY, currPosX, currPosY);
}

void ScreenShotPainter::drawText(int lastPosX, int lastPosY, QString s, int pixelSize)
{
    shapeKind = Text;
    annotationText = s;
    annotationFontPixelSize = pixelSize;
    shapeStart = QPoint(lastPosX, lastPosY);
    // apply() drops the shape while the canvas is stale, so the canvas has to exist first.
    ensureCanvas_();
    apply(); // text has no drag: it is committed at once
    update();
}

void ScreenShotPainter::clear()
{
    canvasStale = true;
    ensureCanvas_();
    annotationText.clear();
    shapeStart = shapeEnd = QPoint();
    update();
}

void ScreenShotPainter::ensureCanvas_()
{
    if (!canvasStale)
        return;
    // The size holds until the canvas is stale again; resizing the item does not change it. A zero
    // width or height gives a null image, which apply() checks for.
    annotationCanvas = QImage(std::max(0, int(width())), std::max(0, int(height())), QImage::Format_ARGB32);
    annotationCanvas.fill(0);
    canvasStale = false;
}

void ScreenShotPainter::apply()
{
    if (shapeKind == None)
        return;
    if (!canvasStale && !annotationCanvas.isNull()) {
        QPainter painter(&annotationCanvas);
        setUpPainter_(&painter);
        drawShape_(&painter);
    }
    // Without this reset paint() would draw the shape again over the canvas, and another apply()
    // would commit it twice.
    shapeKind = None;
}

void ScreenShotPainter::setUpPainter_(QPainter* painter) const
{
    // The solid brush fills the arrow's polygons; rectangles and ellipses switch it off for
    // themselves.
    painter->setBrush(QBrush(annotationPenColor, Qt::SolidPattern));
    painter->setPen(QPen(annotationPenColor, annotationPenWidth));
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
}

void ScreenShotPainter::paint(QPainter* painter)
{
    if (canvasStale)
        return;
    setUpPainter_(painter);
    painter->drawImage(0, 0, annotationCanvas);
    drawShape_(painter);
}

QPolygon ScreenShotPainter::arrowHead(QPoint from, QPoint to)
{
    // From (0, 0) to (100, 0) the angle is 0 and the back corners are (85, 7) and (85, -7), the
    // 7.5 being cut to whole pixels. Equal points also give angle 0, so the head then points
    // right.
    const double a = std::atan2(double(to.y() - from.y()), double(to.x() - from.x()));
    const double c = std::cos(a), s = std::sin(a);
    return QPolygon({to,
                     QPoint(to.x() + int(-kHeadLength * c - kHeadHalfWidth * s),
                            to.y() + int(kHeadHalfWidth * c - kHeadLength * s)),
                     QPoint(to.x() + int(kHeadHalfWidth * s - kHeadLength * c),
                            to.y() - int(kHeadLength * s + kHeadHalfWidth * c))});
}

QPolygon ScreenShotPainter::arrowShaft(QPoint from, QPoint to)
{
    // For the arrow from (0, 0) to (100, 0) this gives (0, 0), (85, 2) and (85, -2): a wedge that
    // widens from the start point to the head.
    const double a = std::atan2(double(to.y() - from.y()), double(to.x() - from.x()));
    const double c = std::cos(a), s = std::sin(a);
    // The head's back corners moved toward the axis: the shaft ends 5 px wide.
    return QPolygon({from,
                     QPoint(to.x() + int(-kHeadLength * c - kHeadHalfWidth * s) + int(kShaftInset * s),
                            to.y() + int(kHeadHalfWidth * c - kHeadLength * s) - int(kShaftInset * c)),
                     QPoint(to.x() + int(kHeadHalfWidth * s - kHeadLength * c - int(kShaftInset * s)),
                            to.y() - int(kHeadLength * s + kHeadHalfWidth * c) + int(kShaftInset * c))});
}

void ScreenShotPainter::drawShape_(QPainter* painter) const
{
    switch (shapeKind) {
    case Line:
    case BrushSegment:
        painter->drawLine(shapeStart, shapeEnd);
        break;
    case Arrow: {
        const QPen pen = painter->pen();
        // A pen of width 1 keeps a wide annotation pen from swelling the filled arrow; the
        // previous pen is put back below.
        painter->setPen(QPen(annotationPenColor, 1));
        painter->drawPolygon(arrowHead(shapeStart, shapeEnd), Qt::OddEvenFill);
        painter->drawPolygon(arrowShaft(shapeStart, shapeEnd), Qt::OddEvenFill);
        painter->setPen(pen);
        break;
    }
    case Text: {
        QFont font(QStringLiteral("Microsoft YaHei"));
        font.setPixelSize(annotationFontPixelSize);
        painter->setFont(font);
        // The start point is the left end of the text's baseline, so the letters stand above it.
        painter->drawText(shapeStart, annotationText);
        break;
    }
    case Rectangle:
    case Ellipse: {
        const QBrush brush = painter->brush();
        painter->setBrush(Qt::NoBrush);
        // A drag up or to the left gives a negative size, which normalized() turns round.
        const QRect box = QRect(shapeStart, shapeEnd).normalized();
        if (shapeKind == Rectangle)
            painter->drawRect(box);
        else
            painter->drawEllipse(box);
        painter->setBrush(brush);
        break;
    }
    case None:
        break;
    }
}
