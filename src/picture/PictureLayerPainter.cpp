#include "picture/PictureLayerPainter.h"

#include "core/ViewStatePort.h"
#include "io/PictureItem.h"
#include "picture/PictureLayer.h"
#include "picture/PictureLayerListModel.h"
#include "picture/PathUtility.h"
#include "picture/TagMeshBuilder.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "settings/ModelListPort.h"
#include "settings/CurrentMachinePara.h"

#include <QDebug>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFirstPickIndex = 0x800000;
constexpr int kPickPenWidth = 30;

QColor pickColour(int index)
{
    return QColor(index & 0xFF, (index >> 8) & 0xFF, (index >> 16) & 0xFF, 255);
}

int pickIndexOf(QRgb pixel)
{
    return qRed(pixel) | (qGreen(pixel) << 8) | (qBlue(pixel) << 16);
}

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

double angleBetween(const QVector2D& a, const QVector2D& b)
{
    if (a.length() == 0.0f || b.length() == 0.0f)
        return 0.0;
    return std::acos(qBound(-1.0, double(QVector2D::dotProduct(a, b) / (a.length() * b.length())), 1.0));
}

// Only what the designer can use may be dropped on it: pictures and drawings.
bool isDesignerFile(const QString& path)
{
    static const QStringList suffixes{"bmp", "gif", "png", "jpg", "jpeg", "svg"};
    return suffixes.contains(QFileInfo(path).suffix().toLower());
}

} // namespace

QPointer<PictureLayerPainter> PictureLayerPainter::instance_;

PictureLayerPainter::PictureLayerPainter(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    xOffset = float(0.075 * width());
    yOffset = float(0.075 * height());
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::AllButtons);
    setFlag(ItemAcceptsInputMethod, true);
    setFlag(ItemAcceptsDrops, true);
    connect(PictureLayerListModel::getInstance(), &PictureLayerListModel::dataChanged, this,
            &PictureLayerPainter::_update);
    instance_ = this;
    emit paintScale_Notify();
    updateMmMapping();
}

PictureLayerPainter::~PictureLayerPainter() = default;

PictureLayerPainter* PictureLayerPainter::getInstance()
{
    return instance_.data();
}

void PictureLayerPainter::setPaintScale(float value)
{
    paintScale = value;
    emit paintScale_Notify();
}

void PictureLayerPainter::updateMmMapping()
{
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    const PictureLayerListModel* model = PictureLayerListModel::getInstance();
    // An empty drawing area has no scale; nothing is mapped then.
    mmPerPixelX = model->paintWidth > 0 ? machine->machineWidth / model->paintWidth : 0.0;
    mmPerPixelY = model->paintHeight > 0 ? -machine->machineDepth / model->paintHeight : 0.0;
    pixelOriginX = -(model->paintWidth / 2);
    pixelOriginY = -(model->paintHeight / 2);
}

QVector2D PictureLayerPainter::toMillimetres(const QPointF& canvas) const
{
    return QVector2D(float((canvas.x() + pixelOriginX) * mmPerPixelX), float((canvas.y() + pixelOriginY) * mmPerPixelY));
}

QPointF PictureLayerPainter::toCanvas(const QPointF& screen) const
{
    return QPointF(double((float(screen.x()) - xOffset) / xRatio), double((float(screen.y()) - yOffset) / yRatio));
}

void PictureLayerPainter::flattenNode(const PathNode& node, std::vector<QVector2D>& points, bool mm) const
{
    auto convert = [this, mm](const QPointF& p) { return mm ? toMillimetres(p) : QVector2D(p); };
    if (node.type == PathNode::moveTo) {
        points.push_back(convert(node.start));
        return;
    }
    if (node.start == node.c1 && node.c2 == node.end) {
        points.push_back(convert(node.end));
        return;
    }
    const QVector2D u = convert(node.c1) - convert(node.start);
    const QVector2D v = convert(node.c2) - convert(node.c1);
    const QVector2D w = convert(node.end) - convert(node.c2);
    const int count = int((angleBetween(u, v) + angleBetween(v, w)) / (M_PI / 100.0) + 2.0);
    for (int i = 1; i <= count; ++i) {
        const double t = double(i) / count, s = 1.0 - t;
        const QPointF b = s * s * s * node.start + 3 * t * s * s * node.c1 + 3 * t * t * s * node.c2 + t * t * t * node.end;
        points.push_back(convert(b));
    }
}

void PictureLayerPainter::itemOutline_(const PictureItem& item, QVector<QVector2D>& outline) const
{
    std::vector<QVector2D> points;
    switch (item.kind) {
    case PictureItem::polygon:
    case PictureItem::bezier:
    case PictureItem::polyline:
        for (const PathNode& node : item.nodes)
            flattenNode(node, points, true);
        if (!points.empty() && (points.back().x() != points.front().x() || points.back().y() != points.front().y()))
            points.push_back(points.front());
        break;
    case PictureItem::rectangle:
        for (const QPointF& p : {item.p1, QPointF(item.p2.x(), item.p1.y()), item.p2, QPointF(item.p1.x(), item.p2.y()),
                                 item.p1})
            points.push_back(toMillimetres(p));
        break;
    case PictureItem::ellipse: {
        const QVector2D a = toMillimetres(item.p1), b = toMillimetres(item.p2);
        const double cx = (a.x() + b.x()) / 2.0, cy = (a.y() + b.y()) / 2.0;
        const double rx = std::abs(b.x() - cx), ry = std::abs(b.y() - cy);
        for (int j = 0; j <= 80; ++j) {
            const double angle = j * 2.0 * M_PI / 80.0;
            points.push_back(QVector2D(float(cx + rx * std::cos(angle)), float(cy + ry * std::sin(angle))));
        }
        break;
    }
    default:
        return;
    }
    outline = QVector<QVector2D>(points.begin(), points.end());
}

void PictureLayerPainter::collectLayerOutlines(QVector<QVector<QVector2D>>& outlines)
{
    updateMmMapping();
    outlines.clear();
    for (const PictureLayer* layer : PictureLayerListModel::getInstance()->layers) {
        if (!layer->visible)
            continue;
        for (const PictureItem* item : layer->items) {
            QVector<QVector2D> outline;
            itemOutline_(*item, outline);
            if (!outline.isEmpty() || PictureItem::carriesPath(item->kind))
                outlines.append(outline);
        }
    }
}

void PictureLayerPainter::applyAllLayer()
{
    QVector<QVector<QVector2D>> outlines;
    collectLayerOutlines(outlines);
    TagMeshBuilder::getInstance()->setOutlines(outlines);
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    if (ModelSet::getInstance()->count() != 0 && !model->isGenerateModelInPlatform)
        return;
    // On the plate every visible layer with items becomes a model of its own.
    for (PictureLayer* layer : model->layers) {
        if (!layer->visible || layer->items.isEmpty())
            continue;
        QVector<QVector<QVector2D>> own;
        for (const PictureItem* item : layer->items) {
            QVector<QVector2D> outline;
            itemOutline_(*item, outline);
            if (!outline.isEmpty() || PictureItem::carriesPath(item->kind))
                own.append(outline);
        }
        Model* tag = new Model(QStringLiteral("Tag"));
        PathUtility::genMeshSimple(tag, own, 0.0f, float(layer->height), float(layer->offset));
        qDebug() << "PathUtility::genMeshSimple :" << layer->height << layer->offset;
        tag->_m_mesh.finishBuilding();
        tag->finishMeshUpdate(false, false);
        tag->_m_lift = float(layer->z);
        tag->setBufferDirty(true);
        tag->resetAxesAndScale();
        ModelSet::getInstance()->addModel(tag);
        ModelListPort::instance()->syncWithModelSet();
    }
    ViewStatePort::instance()->updateVisibleHeights();
}

void PictureLayerPainter::paint(QPainter* painter)
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    painter->save();
    painter->translate(double(xOffset), double(yOffset));
    painter->scale(double(xRatio), double(yRatio));
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::TextAntialiasing, false);
    if (!pickMode) {
        painter->setPen(QPen(model->backgroundColor, model->penSize / double(xRatio)));
        painter->setBrush(model->backgroundColor);
        painter->drawRect(QRectF(0, 0, model->paintWidth, model->paintHeight));
    }
    painter->setBrush(Qt::NoBrush);
    PictureLayer* current = model->layers.isEmpty() ? nullptr : model->currLayer();
    for (PictureLayer* layer : model->layers) {
        if (!layer->visible || (pickMode && layer != current))
            continue;
        int index = kFirstPickIndex;
        for (PictureItem* item : layer->items)
            paintItem_(painter, item, index++);
    }
    painter->restore();
}

void PictureLayerPainter::paintItem_(QPainter* painter, PictureItem* item, int pickIndex)
{
    const PictureLayerListModel* model = PictureLayerListModel::getInstance();
    const bool pathKind = item->kind == PictureItem::polygon || item->kind == PictureItem::bezier;
    if (pickMode) {
        const QColor colour = pickColour(pickIndex);
        painter->setPen(QPen(colour, kPickPenWidth / double(xRatio)));
        painter->setBrush(pathKind ? QBrush(Qt::NoBrush) : QBrush(colour));
    } else {
        const bool selected = selectedItems.contains(item);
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
        if (item->nodes.size() > 2) {
            QPolygonF line;
            for (const PathNode& node : item->nodes)
                line << (node.type == PathNode::moveTo ? node.start : node.end);
            painter->drawPolyline(line);
        }
        break;
    case PictureItem::rectangle:
        painter->drawRect(QRectF(item->p1, item->p2));
        break;
    case PictureItem::ellipse:
        painter->drawEllipse(QRectF(item->p1, item->p2));
        break;
    default:
        break;
    }
}

QImage PictureLayerPainter::renderPickImage()
{
    QImage pick(int(width()), int(height()), QImage::Format_ARGB32);
    pick.fill(Qt::transparent);
    pickMode = true;
    {
        QPainter painter(&pick);
        paint(&painter);
    }
    pickMode = false;
    return pick;
}

PictureItem* PictureLayerPainter::itemAtPickPixel(const QImage& pick, const QPoint& pixel) const
{
    if (!pick.rect().contains(pixel))
        return nullptr;
    const QRgb colour = pick.pixel(pixel);
    if (qAlpha(colour) == 0)
        return nullptr;
    PictureLayer* layer = PictureLayerListModel::getInstance()->currLayer();
    const int index = pickIndexOf(colour) - kFirstPickIndex;
    if (!layer->visible || index < 0 || index >= layer->items.size())
        return nullptr;
    return layer->items.at(index);
}

void PictureLayerPainter::mousePressEvent(QMouseEvent* event)
{
    pressPos = lastMousePos = event->pos();
    movedSincePress = false;
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    const QPointF p = toCanvas(event->localPos());
    setFocus(true);
    if (event->buttons() & Qt::LeftButton && model->toolMode == 1) {
        if (model->drawType != PictureItem::none && model->drawType != PictureItem::polygon) {
            PictureItem* item = new PictureItem(model->drawType);
            item->p1 = item->p2 = p;
            item->color = model->color;
            model->currLayer()->items.append(item);
            model->shapeDragging = true;
            update();
        }
        return;
    }
    if (event->buttons() & Qt::LeftButton && model->toolMode == 2) {
        model->textPos = p;
        return;
    }
    if (model->toolMode != 0 && !(event->buttons() & Qt::RightButton))
        return;
    pickSelect_(event);
    update();
}

void PictureLayerPainter::pickSelect_(QMouseEvent* event)
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    currClickLayer = nullptr;
    PictureItem* hit = itemAtPickPixel(renderPickImage(), pressPos);
    if (hit) {
        currClickLayer = model->currLayer();
        model->selectDrawType = PictureLayerListModel::nameOfKind(hit->kind);
        if (event->modifiers() & Qt::ShiftModifier)
            selectedItems.remove(hit);
        else if (event->modifiers() & Qt::AltModifier)
            selectedItems.insert(hit);
        else if (!selectedItems.contains(hit))
            selectedItems = {hit};
        return;
    }
    model->switchDrawTool(QStringLiteral("select"));
    selectedItems.clear();
    if (event->buttons() & Qt::LeftButton) {
        PictureItem* band = new PictureItem(PictureItem::rectangle);
        band->color = QColor(150, 150, 150, 100);
        band->p1 = band->p2 = toCanvas(event->localPos());
        model->currLayer()->items.append(band);
        model->areaSelecting = true;
    }
}

void PictureLayerPainter::mouseMoveEvent(QMouseEvent* event)
{
    movedSincePress = true;
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    const QPointF p = toCanvas(event->localPos());
    const QPointF d = QPointF(event->pos() - lastMousePos) / double(xRatio);
    lastMousePos = event->pos();
    PictureLayer* layer = model->currLayer();
    if (event->buttons() == Qt::NoButton) {
        if (!model->shapeDragging || layer->items.isEmpty())
            return;
        layer->items.last()->p2 = p;
    } else if (!selectedItems.isEmpty()) {
        moveSelection_(d);
    } else if (event->buttons() & Qt::RightButton) {
        xOffset += float(d.x() * double(xRatio));
        yOffset += float(d.y() * double(yRatio));
    } else if (event->buttons() & Qt::LeftButton && !layer->items.isEmpty()) {
        layer->items.last()->p2 = p;
    }
    update();
}

void PictureLayerPainter::moveSelection_(const QPointF& d)
{
    for (PictureItem* item : qAsConst(selectedItems)) {
        if (PictureItem::carriesPath(item->kind)) {
            for (PathNode& node : item->nodes) {
                node.start += d;
                node.c1 += d;
                node.c2 += d;
                node.end += d;
            }
        } else {
            item->p1 += d;
            item->p2 += d;
        }
        item->bounds.translate(d);
    }
}

void PictureLayerPainter::mouseReleaseEvent(QMouseEvent* event)
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    const QPointF p = toCanvas(event->localPos());
    movedSincePress = false;
    PictureLayer* layer = model->currLayer();
    if (model->shapeDragging && !layer->items.isEmpty()) {
        PictureItem* last = layer->items.last();
        // A click without a drag leaves no shape.
        if (last->p1 == p) {
            layer->items.removeLast();
            delete last;
        } else {
            last->updateBounds();
        }
    } else if (model->areaSelecting && !layer->items.isEmpty() && selectedItems.isEmpty()) {
        finishAreaSelection_(p);
    }
    model->shapeDragging = false;
    model->areaSelecting = false;
    update();
}

void PictureLayerPainter::finishAreaSelection_(const QPointF&)
{
    PictureLayer* layer = PictureLayerListModel::getInstance()->currLayer();
    PictureItem* band = layer->items.takeLast();
    const QRectF area = QRectF(band->p1, band->p2).normalized();
    const bool spans = band->kind == PictureItem::rectangle && band->p1 != band->p2;
    delete band;
    if (!spans)
        return;
    const QImage pick = renderPickImage();
    auto screen = [this](double v, float ratio, float offset) { return int(ratio * float(v) + offset); };
    const int x0 = std::max(0, screen(area.left(), xRatio, xOffset));
    const int x1 = std::min(pick.width() - 1, screen(area.right(), xRatio, xOffset));
    const int y0 = std::max(0, screen(area.top(), yRatio, yOffset));
    const int y1 = std::min(pick.height() - 1, screen(area.bottom(), yRatio, yOffset));
    QSet<PictureItem*> hits;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (PictureItem* item = itemAtPickPixel(pick, QPoint(x, y)))
                hits.insert(item);
    for (PictureItem* item : layer->items) {
        const bool inside = PictureItem::carriesPath(item->kind) && !item->nodes.isEmpty()
                            && area.contains(item->bounds.normalized());
        if (hits.contains(item) || inside)
            selectedItems.insert(item);
    }
}

void PictureLayerPainter::wheelEvent(QWheelEvent* event)
{
    const float factor = 1.0f + float(event->angleDelta().y() / 2400.0);
    const float oldRatio = xRatio;
    xRatio *= factor;
    yRatio *= factor;
    setPaintScale(xRatio);
    const QPointF at = event->position();
    const int dx = int(float(at.x()) - xOffset);
    xOffset -= float(int(dx * xRatio / oldRatio - dx));
    const int dy = int(float(at.y()) - yOffset);
    yOffset -= float(int(dy * yRatio / oldRatio - dy));
    update();
}

void PictureLayerPainter::keyPressEvent(QKeyEvent* event)
{
    const bool anyModifier = event->modifiers() != Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_A:
        if (event->modifiers() & Qt::ControlModifier)
            selectAll();
        return;
    case Qt::Key_C:
    case Qt::Key_X:
    case Qt::Key_V:
        if (selectedItems.isEmpty() || !anyModifier)
            return;
        if (event->key() == Qt::Key_V)
            paste_();
        else
            copySelection_(event->key() == Qt::Key_X);
        return;
    case Qt::Key_Escape:
        PictureLayerListModel::getInstance()->switchDrawTool(QStringLiteral("select"));
        return;
    case Qt::Key_Delete:
        deleteSelected_();
        return;
    case Qt::Key_T:
    case Qt::Key_Control:
        return;
    default:
        QQuickPaintedItem::keyPressEvent(event);
    }
}

void PictureLayerPainter::copySelection_(bool cut)
{
    clipboardItems = selectedItems.values();
    clipboardIsCut = cut;
    clipboardLayer = PictureLayerListModel::getInstance()->currLayer();
}

void PictureLayerPainter::paste_()
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    PictureLayer* target = model->currLayer();
    if (!model->layers.contains(clipboardLayer))
        return;
    selectedItems.clear();
    for (PictureItem* source : qAsConst(clipboardItems)) {
        if (!clipboardLayer->items.contains(source))
            continue;
        PictureItem* copy = source->clone();
        copy->color = target->color;
        if (clipboardIsCut) {
            clipboardLayer->items.removeAll(source);
            delete source;
        }
        selectedItems.insert(copy);
        target->items.append(copy);
    }
    update();
}

void PictureLayerPainter::deleteSelected_()
{
    PictureLayer* layer = PictureLayerListModel::getInstance()->currLayer();
    if (layer->visible) {
        for (int i = layer->items.size() - 1; i >= 0; --i) {
            if (selectedItems.contains(layer->items.at(i)))
                delete layer->items.takeAt(i);
        }
    }
    selectedItems.clear();
    currClickLayer = nullptr;
    update();
}

void PictureLayerPainter::sendSelectCleanFunction()
{
    deleteSelected_();
}

void PictureLayerPainter::allCleanFunction()
{
    PictureLayer* layer = PictureLayerListModel::getInstance()->currLayer();
    if (layer->visible) {
        qDeleteAll(layer->items);
        layer->items.clear();
    }
    selectedItems.clear();
    update();
}

void PictureLayerPainter::dropReferences()
{
    selectedItems.clear();
    clipboardItems.clear();
    clipboardLayer = nullptr;
    currClickLayer = nullptr;
}

void PictureLayerPainter::selectAll()
{
    PictureLayer* layer = PictureLayerListModel::getInstance()->currLayer();
    if (layer->visible)
        for (PictureItem* item : layer->items)
            selectedItems.insert(item);
    update();
}

void PictureLayerPainter::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(QStringLiteral("text/uri-list")))
        event->acceptProposedAction();
}

void PictureLayerPainter::dropEvent(QDropEvent* event)
{
    for (const QUrl& url : event->mimeData()->urls()) {
        const QString path = url.toLocalFile();
        if (isDesignerFile(path))
            ViewStatePort::instance()->loadFile(path);
    }
}
