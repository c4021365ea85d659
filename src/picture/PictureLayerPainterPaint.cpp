// Painting of the designer's editor item: the canvas, the rulers, every
// visible layer's items, the edit marks, and the index-coloured pick image.
#include "picture/PictureLayerPainter.h"

#include "io/PictureItem.h"
#include "picture/PictureLayer.h"
#include "picture/PictureLayerListModel.h"
#include "picture/PictureRulers.h"
#include "settings/CurrentMachinePara.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Pick indexes start here, so a black pixel decodes to a negative position and is rejected. The
// colour has 24 bits, which leaves room for 0x800000 items on a layer.
constexpr int kFirstPickIndex = 0x800000;
// In screen pixels: the wide pen lets a click hit a thin line from up to 15 pixels to either side.
constexpr int kPickPenWidth = 30;
constexpr double kRulerThickness = 10.0;
// Half the side of an edit mark and also the reach of nearCanvasPoint_, so the area that reacts
// matches the square drawn.
constexpr double kMarkPixels = 6.0;

// The low byte goes into red: item 5 has index 0x800005 and becomes red 5, green 0, blue 128. Full
// opacity separates it from the transparent background.
QColor pickColour(int index)
{
    return QColor(index & 0xFF, (index >> 8) & 0xFF, (index >> 16) & 0xFF, 255);
}

// Must stay the exact inverse of pickColour; alpha is ignored here and tested by the caller.
int pickIndexOf(QRgb pixel)
{
    return qRed(pixel) | (qGreen(pixel) << 8) | (qBlue(pixel) << 16);
}

// Needs at least one node. Each curve continues from where the path stands, so a segment's own
// start is not read. Straight edges are curves whose handles lie on their ends.
QPainterPath nodePath(const QVector<PathNode>& nodes)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.moveTo(nodes.first().start);
    for (const PathNode& node : nodes) {
        if (node.type == PathNode::moveTo)
            path.moveTo(node.start);
        else
            path.cubicTo(node.c1, node.c2, node.end);
    }
    return path;
}

void markSquare(QPainter* painter, const QPointF& at, double halfSize)
{
    painter->drawRect(QRectF(at.x() - halfSize, at.y() - halfSize, 2 * halfSize, 2 * halfSize));
}

} // namespace

// Serves both the screen and the pick image. In pick mode it leaves out everything that is not an
// item of the current layer, so that whatever colour is found stands for a position in that
// layer's list.
void PictureLayerPainter::paint(QPainter* painter)
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    painter->save();
    // Translating before scaling maps a canvas point to point * ratio + offset, the same formula
    // that finishAreaSelection_ and updateRulerMarks_ use.
    painter->translate(double(xOffset), double(yOffset));
    painter->scale(double(xRatio), double(yRatio));
    // Smoothing would blend edge colours, and in the pick image a blended colour decodes to a
    // different index.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::TextAntialiasing, false);
    if (!pickMode) {
        painter->setPen(QPen(model->backgroundColor, model->penSize / double(xRatio)));
        painter->setBrush(model->backgroundColor);
        painter->drawRect(QRectF(0, 0, model->paintWidth, model->paintHeight));
        paintRulers_(painter);
    }
    painter->setPen(model->color);
    painter->setBrush(Qt::NoBrush);
    PictureLayer* current = model->layers.isEmpty() ? nullptr : model->currLayer();
    for (PictureLayer* layer : model->layers) {
        if (!layer->visible || (pickMode && layer != current))
            continue;
        // The count restarts for each layer and advances even for an item that draws nothing, so
        // index minus kFirstPickIndex is the item's place in the list. itemAtPickPixel depends on
        // this.
        int index = kFirstPickIndex;
        for (PictureItem* item : layer->items)
            paintItem_(painter, item, index++);
        // Tag outlines are shown but not picked: they are redrawn from their tag.
        if (!pickMode)
            for (const QList<PictureItem*>& tagOutlines : qAsConst(layer->textItems))
                for (PictureItem* item : tagOutlines)
                    paintItem_(painter, item, 0);
    }
    // Drawn last so that the marks lie above the items of every layer.
    if (!pickMode)
        paintEditMarks_(painter);
    painter->restore();
}

// Undoes the zoom and the offset in reverse order, so the rulers keep their thickness and stay at
// the edges while their length follows the canvas.
void PictureLayerPainter::paintRulers_(QPainter* painter)
{
    const PictureLayerListModel* model = PictureLayerListModel::getInstance();
    painter->save();
    painter->scale(1.0 / double(xRatio), 1.0 / double(yRatio));
    painter->translate(-double(xOffset), -double(yOffset));
    const QRectF top(double(xOffset), 0.0, model->paintWidth * double(xRatio), kRulerThickness);
    const QRectF left(0.0, double(yOffset), kRulerThickness, model->paintHeight * double(yRatio));
    PictureRulers::paint(painter, top, left, CurrentMachinePara::getInstance()->machineWidth);
    painter->restore();
}

// Pick mode replaces the item's colour with its index colour and ignores the selection. The
// geometry is drawn by the same code in both modes, so what is clicked matches what is seen.
void PictureLayerPainter::paintItem_(QPainter* painter, PictureItem* item, int pickIndex)
{
    const PictureLayerListModel* model = PictureLayerListModel::getInstance();
    const bool pathKind = item->kind == PictureItem::polygon || item->kind == PictureItem::bezier;
    const bool selected = !pickMode && selectedItems.contains(item);
    if (pickMode) {
        const QColor colour = pickColour(pickIndex);
        painter->setPen(QPen(colour, kPickPenWidth / double(xRatio)));
        // Filling lets a click inside a rectangle or ellipse hit it. Polygons and curves are hit
        // on their outline only, so items inside them can still be reached.
        painter->setBrush(pathKind ? QBrush(Qt::NoBrush) : QBrush(colour));
    } else {
        // Widths divided by the zoom keep the outline's screen width.
        QPen pen(item->color, (selected ? 1.5 : 1.0) * model->penSize / double(xRatio),
                 selected ? Qt::DashLine : Qt::SolidLine);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
    }
    switch (item->kind) {
    case PictureItem::line:
        painter->drawLine(item->p1, item->p2);
        break;
    case PictureItem::polygon:
    case PictureItem::bezier:
        if (!item->nodes.isEmpty())
            painter->drawPath(nodePath(item->nodes));
        break;
    case PictureItem::polyline:
        // The moveTo node gives its start and each later node its end, so at least three points
        // are needed before anything is drawn.
        if (item->nodes.size() > 2) {
            QPolygonF line;
            for (const PathNode& node : item->nodes)
                line << (node.type == PathNode::moveTo ? node.start : node.end);
            painter->drawPolyline(line);
        }
        break;
    case PictureItem::arrow:
        paintArrow_(painter, *item);
        break;
    case PictureItem::text:
        paintText_(painter, *item, selected);
        break;
    case PictureItem::rectangle:
        painter->drawRect(QRectF(item->p1, item->p2));
        break;
    case PictureItem::ellipse:
        painter->drawEllipse(QRectF(item->p1, item->p2));
        break;
    case PictureItem::image:
        paintImage_(painter, *item, selected);
        break;
    default:
        break;
    }
}

// The head is 15 canvas units long and the shaft widens from p1 towards it. For an arrow pointing
// right, the head's corners lie at (-15, 7) and (-15, -7) from the tip and the shaft's at (-15, 2)
// and (-15, -2). Equal end points count as pointing right.
void PictureLayerPainter::paintArrow_(QPainter* painter, const PictureItem& item)
{
    const double theta = std::atan2(item.p2.y() - item.p1.y(), item.p2.x() - item.p1.x());
    const double c = std::cos(theta), s = std::sin(theta);
    const QPointF& tip = item.p2;
    const QPointF a = tip + QPointF(std::trunc(-15 * c - 7.5 * s), std::trunc(7.5 * c - 15 * s));
    const QPointF b = tip + QPointF(std::trunc(7.5 * s - 15 * c), -std::trunc(15 * s + 7.5 * c));
    const QPointF shaftTop = a + QPointF(std::trunc(5 * s), -std::trunc(5 * c));
    const QPointF shaftBottom(tip.x() + std::trunc(7.5 * s - 15 * c - std::trunc(5 * s)), b.y() + std::trunc(5 * c));
    // The slanted edges need smoothing; it stays on for the rest of the paint.
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->drawPolygon(QPolygonF(QVector<QPointF>{tip, a, b}), Qt::OddEvenFill);
    painter->drawPolygon(QPolygonF(QVector<QPointF>{item.p1, shaftTop, shaftBottom}), Qt::OddEvenFill);
}

void PictureLayerPainter::paintText_(QPainter* painter, PictureItem& item, bool selected)
{
    const PictureLayerListModel* model = PictureLayerListModel::getInstance();
    QFont font(item.fontFamily);
    font.setItalic(false);
    // Qt accepts only a positive pixel size; otherwise the font keeps its default.
    if (item.pixelSize > 0)
        font.setPixelSize(item.pixelSize);
    font.setWeight(qBound(0, item.fontWeight, 99));
    painter->setFont(font);
    const QRect box(int(item.p1.x()), int(item.p1.y()), model->paintWidth, model->paintHeight);
    // drawText also writes the area the text takes up into the item, which is why this method
    // needs a modifiable item. The frame below uses that value.
    painter->drawText(box, 0, item.textString, &item.textRect);
    // In pick mode the brush fills this frame, so a click between the letters still hits the text.
    if (pickMode || selected) {
        const int penWidth = painter->pen().width();
        painter->drawRect(item.textRect.adjusted(0, 0, -penWidth, -penWidth));
    }
}

// The frame comes from the picture's own size and p1. In pick mode the filled frame replaces the
// picture, whose pixels would otherwise be read as item indexes.
void PictureLayerPainter::paintImage_(QPainter* painter, const PictureItem& item, bool selected)
{
    const QRectF frame(item.p1, QSizeF(item.picture.size()));
    if (!pickMode)
        painter->drawImage(QPoint(int(item.p1.x()), int(item.p1.y())), item.picture);
    if (pickMode || selected)
        painter->drawRect(frame);
}

void PictureLayerPainter::paintEditMarks_(QPainter* painter)
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    // Dividing by the zoom keeps the marks the same size on screen.
    const double c = kMarkPixels / double(xRatio);
    painter->setPen(QPen(model->color, model->penSize / double(xRatio)));
    painter->setBrush(model->color);
    if (controlPointsShown && !selectedItems.isEmpty()) {
        for (const ControlPoint& point : qAsConst(controlPoints))
            markSquare(painter, point.point, c);
        const QPointF cursor = toCanvas(lastMousePos);
        // Previews both handles while a point is being pulled: with the point at (10, 10) and the
        // cursor at (14, 12), the mirrored one appears at (6, 8). Within the tolerance nothing is
        // shown, as the handles then collapse onto the point.
        if (handleDragging && !nearCanvasPoint_(cursor, grabPoint)) {
            const QPointF mirror = 2 * grabPoint - cursor;
            markSquare(painter, cursor, c);
            markSquare(painter, mirror, c);
            painter->drawLine(cursor, grabPoint);
            painter->drawLine(mirror, grabPoint);
        }
    }
    const PictureLayer* layer = model->layers.isEmpty() ? nullptr : model->currLayer();
    const PictureItem* last = layer && !layer->items.isEmpty() ? layer->items.last() : nullptr;
    if (model->polygonOpen && last && last->kind == PictureItem::polygon && last->nodes.size() > 1) {
        // During this drag the new node's start is the point itself and its end holds the pulled
        // handle.
        if (model->polygonHandleDragging) {
            const PathNode& node = last->nodes.last();
            const QPointF mirror = 2 * node.start - node.end;
            markSquare(painter, node.end, c);
            markSquare(painter, node.start, c);
            markSquare(painter, mirror, c);
            painter->drawLine(node.start, node.end);
            painter->drawLine(mirror, node.start);
        } else if (nearCanvasPoint_(toCanvas(hoverPos), last->nodes.first().start)) {
            // Shows where a click closes the polygon.
            markSquare(painter, last->nodes.first().start, c);
        }
    }
    if (segmentHandlesShown && selectedSegment) {
        const PathNode& segment = *selectedSegment;
        markSquare(painter, segment.c1, c);
        markSquare(painter, segment.c2, c);
        // A handle lying on its end point has no line to draw.
        if (segment.c2 != segment.end)
            painter->drawLine(segment.c2, segment.end);
        if (segment.start != segment.c1)
            painter->drawLine(segment.start, segment.c1);
    }
}

// A square test on each axis, not a circle. The reach is 6 screen pixels at any zoom, which is 3
// canvas units at zoom 2.
bool PictureLayerPainter::nearCanvasPoint_(const QPointF& a, const QPointF& b) const
{
    const double c = kMarkPixels / double(xRatio);
    return std::abs(a.x() - b.x()) <= c && std::abs(a.y() - b.y()) <= c;
}

// Draws the current layer in index colours at the size of the editor, so a mouse position can be
// looked up directly. Each call paints the layer anew, so take one image and read many pixels from
// it.
QImage PictureLayerPainter::renderPickImage()
{
    QImage pick(int(width()), int(height()), QImage::Format_ARGB32);
    pick.fill(Qt::transparent);
    // Must be reset after painting, or the next repaint of the screen would show index colours.
    // The inner block ends the painter before the image is returned.
    pickMode = true;
    {
        QPainter painter(&pick);
        paint(&painter);
    }
    pickMode = false;
    return pick;
}

// Null means no item: outside the image, on an unpainted pixel, on a hidden layer or with an index
// out of range. The layer's list must not change between rendering and lookup, because the colour
// stores only a position in it.
PictureItem* PictureLayerPainter::itemAtPickPixel(const QImage& pick, const QPoint& pixel) const
{
    if (!pick.rect().contains(pixel))
        return nullptr;
    const QRgb colour = pick.pixel(pixel);
    if (qAlpha(colour) == 0)
        return nullptr;
    PictureLayer* layer = PictureLayerListModel::getInstance()->currLayer();
    // A pixel of 0x800005 gives 5, the sixth item of the layer.
    const int index = pickIndexOf(colour) - kFirstPickIndex;
    if (!layer->visible || index < 0 || index >= layer->items.size())
        return nullptr;
    return layer->items.at(index);
}
