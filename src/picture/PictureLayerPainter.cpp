/*
 * Turns the designer's layers into closed outlines in millimetres, builds plate models from them,
 * and handles the keys, clipboard, deletion and file drops of the drawing item. Path nodes are
 * flattened into points, itemOutline_ closes them per item, appendLayerOutlines_ gathers them per
 * layer, and applyAllLayer passes them to the tag builder and the mesh generator. updateMmMapping
 * has to run before points are converted, because the conversion reads the factors it stores. The
 * layers hold the items; the selection, clipboard and edit marks only point at them. Code that
 * deletes items therefore also clears the selection and edit marks, and the conversion flags are
 * read again after the selection has changed.
 */
#include "picture/PictureLayerPainter.h"

#include "core/ViewStatePort.h"
#include "io/MeshLoaderProxy.h"
#include "io/UserFileRequests.h"
#include "io/PictureItem.h"
#include "picture/DynGenerateAddTagItemListModel.h"
#include "picture/PictureItemConversions.h"
#include "picture/PictureLayer.h"
#include "picture/PictureLayerListModel.h"
#include "picture/PathUtility.h"
#include "picture/PictureLog.h"
#include "picture/TagMeshBuilder.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "settings/ModelListPort.h"
#include "settings/CurrentMachinePara.h"

#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

double angleBetween(const QVector2D& a, const QVector2D& b)
{
    // A curve handle lying on its end point gives a zero vector, and dividing by its length would
    // yield NaN. Such a corner counts as no turn.
    if (a.length() == 0.0f || b.length() == 0.0f)
        return 0.0;
    // Float rounding can push the cosine of parallel vectors slightly past 1, where acos returns
    // NaN; the clamp prevents that.
    return std::acos(qBound(-1.0, double(QVector2D::dotProduct(a, b) / (a.length() * b.length())), 1.0));
}

// Only what the designer can use may be dropped on it: pictures and drawings.
bool isDesignerFile(const QString& path)
{
    // The comparison is case-sensitive, so a file matches only if formatSuffix returns its suffix
    // in lower case.
    static const QStringList suffixes{"bmp", "gif", "png", "jpg", "jpeg", "svg"};
    return suffixes.contains(MeshLoaderProxy::formatSuffix(path));
}

// The picture's own cursor, or a drawn sign when the picture is missing;
// the hot spot is the centre either way.
QCursor signCursor(const QString& resource, bool plus)
{
    QPixmap picture(resource);
    if (picture.isNull()) {
        // An odd size has a true centre pixel: 17 / 2 is 8, which is where the strokes from 2 to
        // 14 cross and where the hot spot lands.
        picture = QPixmap(17, 17);
        // A new pixmap has undefined contents, so it must be cleared before drawing.
        picture.fill(Qt::transparent);
        // The painter lives only inside this block, so it has finished with the pixmap before the
        // cursor is made from it.
        QPainter painter(&picture);
        painter.setPen(QPen(Qt::black, 3));
        painter.drawLine(2, 8, 14, 8);
        if (plus)
            painter.drawLine(8, 2, 8, 14);
    }
    return QCursor(picture, picture.width() / 2, picture.height() / 2);
}

} // namespace

// Names the item constructed last and turns null by itself when that item is destroyed, so callers
// of getInstance must be ready for null.
QPointer<PictureLayerPainter> PictureLayerPainter::instance_;

PictureLayerPainter::PictureLayerPainter(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    xOffset = float(0.075 * width());
    yOffset = float(0.075 * height());
    // A QQuickItem receives no hover events, mouse buttons or drops until it asks for them;
    // without these calls the matching handlers would stay silent.
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::AllButtons);
    setFlag(ItemAcceptsInputMethod, true);
    setFlag(ItemAcceptsDrops, true);
    connect(PictureLayerListModel::getInstance(), &PictureLayerListModel::dataChanged, this,
            &PictureLayerPainter::_update);
    connect(PictureLayerListModel::getInstance(), &PictureLayerListModel::dataChanged, this,
            &PictureLayerPainter::refreshConversionState);
    connect(PictureLayerListModel::getInstance(), &PictureLayerListModel::currentLayerIndex_Notify, this,
            &PictureLayerPainter::refreshConversionState);
    // Set before the notifications below, so that code they trigger already gets this item from
    // getInstance.
    instance_ = this;
    emit paintScale_Notify();
    // The tag list reads this item's pan and zoom.
    DynGenerateAddTagItemListModel::getInstance()->notifyViewChanged();
    PictureLayerListModel::getInstance()->setScaleRatio(double(xRatio));
    addCursor = signCursor(QStringLiteral(":/images/addCursor.png"), true);
    removeCursor = signCursor(QStringLiteral(":/images/deleteCursor.png"), false);
    updateMmMapping();
}

PictureLayerPainter::~PictureLayerPainter() = default;

PictureLayerPainter* PictureLayerPainter::getInstance()
{
    return instance_.data();
}

// Stores and announces the value only. The zoom used by toCanvas is xRatio and yRatio, which this
// leaves alone.
void PictureLayerPainter::setPaintScale(float value)
{
    paintScale = value;
    emit paintScale_Notify();
}

void PictureLayerPainter::setXScaleplateTipX(double value)
{
    xScaleplateTipX = value;
    emit xScaleplateTipX_Notify();
}

void PictureLayerPainter::setYScaleplateTipY(double value)
{
    yScaleplateTipY = value;
    emit yScaleplateTipY_Notify();
}

// Puts the millimetre origin at the centre of the drawing area and flips y, since canvas y grows
// downwards. With a machine 400 wide and deep and an area of 200 by 200 pixels, the factors are 2
// and -2 and both origins -100, so canvas (0, 0) becomes (-200, 200) and (200, 200) becomes (200,
// -200). Run it again whenever the machine or the area changes.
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

// The origin is added in pixels before scaling, so the order matters. While a factor is zero, that
// coordinate comes out as zero for every point.
QVector2D PictureLayerPainter::toMillimetres(const QPointF& canvas) const
{
    return QVector2D(float((canvas.x() + pixelOriginX) * mmPerPixelX), float((canvas.y() + pixelOriginY) * mmPerPixelY));
}

// Undoes the pan first, then the zoom. With an offset of 15 and a ratio of 0.85, screen 100 gives
// (100 - 15) / 0.85 = 100 on the canvas.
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
    // Handles resting on their own end points make the curve a straight line, so its end alone is
    // enough.
    if (node.start == node.c1 && node.c2 == node.end) {
        points.push_back(convert(node.end));
        return;
    }
    const QVector2D u = convert(node.c1) - convert(node.start);
    const QVector2D v = convert(node.c2) - convert(node.c1);
    const QVector2D w = convert(node.end) - convert(node.c2);
    // The step count grows with how far the control polygon turns: one step per 1.8 degrees plus
    // two. Two turns of 45 degrees add up to a quarter circle and give about 52 points; a curve
    // without any turn still gets 2.
    const int count = int((angleBetween(u, v) + angleBetween(v, w)) / (M_PI / 100.0) + 2.0);
    // Starts at 1 because the start point was already added by the node before; the last step has
    // t = 1 and lands on the end point.
    for (int i = 1; i <= count; ++i) {
        const double t = double(i) / count, s = 1.0 - t;
        // The curve is evaluated in canvas pixels and only the result is converted, so both units
        // share the same steps formula.
        const QPointF b = s * s * s * node.start + 3 * t * s * s * node.c1 + 3 * t * t * s * node.c2 + t * t * t * node.end;
        points.push_back(convert(b));
    }
}

// Fills outline with a closed ring whose last point repeats the first. Kinds without an outline
// leave it untouched, which the caller sees as empty.
void PictureLayerPainter::itemOutline_(const PictureItem& item, QVector<QVector2D>& outline) const
{
    std::vector<QVector2D> points;
    switch (item.kind) {
    case PictureItem::polygon:
    case PictureItem::bezier:
        for (const PathNode& node : item.nodes)
            flattenNode(node, points, true);
        // Closes the ring only if the path does not already end exactly where it began, so no
        // doubled point is added.
        if (!points.empty() && (points.back().x() != points.front().x() || points.back().y() != points.front().y()))
            points.push_back(points.front());
        break;
    case PictureItem::polyline: {
        for (const PathNode& node : item.nodes)
            flattenNode(node, points, true);
        if (!points.empty())
            points.push_back(points.front());
        outline = QVector<QVector2D>(points.begin(), points.end());
        // Outlines traced from a picture carry a point per pixel step; thin them.
        if (item.traceMark == -1.0f)
            PathUtility::simplifyPolyline(outline, true);
        return;
    }
    case PictureItem::rectangle:
        // Walks the corners round and returns to the first: (0, 0) and (10, 5) give (0, 0), (10,
        // 0), (10, 5), (0, 5), (0, 0) before conversion.
        for (const QPointF& p : {item.p1, QPointF(item.p2.x(), item.p1.y()), item.p2, QPointF(item.p1.x(), item.p2.y()),
                                 item.p1})
            points.push_back(toMillimetres(p));
        break;
    case PictureItem::ellipse: {
        const QVector2D a = toMillimetres(item.p1), b = toMillimetres(item.p2);
        const double cx = (a.x() + b.x()) / 2.0, cy = (a.y() + b.y()) / 2.0;
        // The absolute value makes the radii independent of which opposite corners p1 and p2 are,
        // and of the flipped y axis.
        const double rx = std::abs(b.x() - cx), ry = std::abs(b.y() - cy);
        // Runs to 80 inclusive, giving 81 points, so that the last one comes back to the first.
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

void PictureLayerPainter::appendLayerOutlines_(const PictureLayer& layer, QVector<QVector<QVector2D>>& outlines) const
{
    // Kinds that carry a path add an entry even when it has no points, while other kinds are
    // dropped when empty. A non-empty list therefore does not prove that there is anything to
    // build.
    auto append = [this, &outlines](const PictureItem* item) {
        QVector<QVector2D> outline;
        itemOutline_(*item, outline);
        if (!outline.isEmpty() || PictureItem::carriesPath(item->kind))
            outlines.append(outline);
    };
    for (const PictureItem* item : layer.items)
        append(item);
    // Text tags become tags through the outlines drawn for them.
    for (const QList<PictureItem*>& tagOutlines : layer.textItems)
        for (const PictureItem* item : tagOutlines)
            append(item);
}

void PictureLayerPainter::collectLayerOutlines(QVector<QVector<QVector2D>>& outlines)
{
    // Refreshes the mapping for this call and for the per-layer conversions that applyAllLayer
    // makes afterwards.
    updateMmMapping();
    outlines.clear();
    for (const PictureLayer* layer : PictureLayerListModel::getInstance()->layers)
        if (layer->visible)
            appendLayerOutlines_(*layer, outlines);
}

// The tag builder gets the outlines on every call, but plate models are made only if the plate is
// empty or isGenerateModelInPlatform is set. The plate is checked once before the loop, so the
// first model added does not stop the remaining layers.
void PictureLayerPainter::applyAllLayer()
{
    QVector<QVector<QVector2D>> outlines;
    collectLayerOutlines(outlines);
    TagMeshBuilder::getInstance()->setOutlines(outlines);
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    if (ModelSet::getInstance()->count() != 0 && !model->isGenerateModelInPlatform)
        return;
    // On the plate every visible layer with items or tags becomes a model of its own.
    for (PictureLayer* layer : model->layers) {
        if (!layer->visible || (layer->items.isEmpty() && layer->textItems.isEmpty()))
            continue;
        QVector<QVector<QVector2D>> own;
        appendLayerOutlines_(*layer, own);
        // A layer holding only pictures not yet traced gives no model.
        if (own.isEmpty())
            continue;
        Model* tag = new Model(QStringLiteral("Tag"));
        PathUtility::genMeshSimple(tag, own, 0.0f, float(layer->height), float(layer->offset));
        qCDebug(pictureLog) << "PathUtility::genMeshSimple :" << layer->height << layer->offset;
        // An outline that shrinks away within the first band leaves nothing to
        // print; an empty model would have no size and no place on the plate.
        if (tag->_m_mesh.triangleCount() == 0) {
            qCInfo(pictureLog) << "layer" << layer->name << "gives no solid at offset" << layer->offset;
            // The model has not been added to the set yet, so it must be freed here.
            delete tag;
            continue;
        }
        tag->_m_mesh.finishBuilding();
        tag->finishMeshUpdate(false, false);
        tag->_m_lift = float(layer->z);
        tag->setBufferDirty(true);
        tag->resetAxesAndScale();
        tag->saveLoadedSize();
        ModelSet::getInstance()->addModel(tag);
        ModelListPort::instance()->syncWithModelSet();
    }
    ViewStatePort::instance()->updateVisibleHeights();
}

void PictureLayerPainter::keyPressEvent(QKeyEvent* event)
{
    // Copy, cut and paste accept any modifier, whereas select all needs Control itself. Keys
    // handled here return without reaching the base class.
    const bool anyModifier = event->modifiers() != Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_A:
        if (event->modifiers() & Qt::ControlModifier)
            selectAll();
        return;
    case Qt::Key_C:
    case Qt::Key_X:
    case Qt::Key_V:
        // Paste needs a selection as well; paste_ selects the new copies, so pasting can be
        // repeated after a copy.
        if (selectedItems.isEmpty() || !anyModifier)
            return;
        if (event->key() == Qt::Key_V)
            paste_();
        else
            copySelection_(event->key() == Qt::Key_X);
        return;
    case Qt::Key_Escape: {
        // Ends text entry; the next text starts a new text object.
        PictureLayerListModel* model = PictureLayerListModel::getInstance();
        model->setDrawTextAppending(false);
        model->nextTextObjectName();
        model->switchDrawTool(QStringLiteral("select"));
        return;
    }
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

// Remembers pointers, not copies. Items are cloned at paste time, so edits made in between show up
// in the pasted result, and cut items stay in their layer until then.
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
    // Compares the pointer with the living layers before it is followed, as the remembered layer
    // may be null or gone.
    if (!model->layers.contains(clipboardLayer))
        return;
    // Must come before a cut deletes its sources, since the edit marks can point into their nodes.
    forgetEditPoints_();
    selectedItems.clear();
    for (PictureItem* source : qAsConst(clipboardItems)) {
        // Looks the source up by address without reading it, because it may have been deleted
        // since it was copied.
        if (!clipboardLayer->items.contains(source))
            continue;
        PictureItem* copy = source->clone();
        copy->color = target->color;
        if (clipboardIsCut) {
            model->forgetTextObject();
            // Taken out of the layer before it is deleted, so the layer never lists a freed item.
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
    PictureLayerListModel::getInstance()->forgetTextObject();
    PictureLayer* layer = PictureLayerListModel::getInstance()->currLayer();
    if (layer->visible) {
        // Goes backwards so that removing an entry does not shift those still to be visited.
        for (int i = layer->items.size() - 1; i >= 0; --i) {
            if (selectedItems.contains(layer->items.at(i)))
                delete layer->items.takeAt(i);
        }
    }
    // Runs even when the layer is hidden and nothing was deleted: the selection is dropped either
    // way.
    forgetEditPoints_();
    selectedItems.clear();
    currClickLayer = nullptr;
    update();
}

void PictureLayerPainter::sendSelectCleanFunction()
{
    // A direct call does not pass through event(), so the flags have to be refreshed here; the
    // Delete key gets that from event().
    deleteSelected_();
    refreshConversionState();
}

bool PictureLayerPainter::event(QEvent* event)
{
    // The base class runs the specific handler first, so the flags below are read from the
    // selection as that handler left it.
    const bool handled = QQuickPaintedItem::event(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Drop:
        refreshConversionState();
        break;
    default:
        break;
    }
    return handled;
}

void PictureLayerPainter::refreshConversionState()
{
    const bool pictures = PictureItemConversions::picturesSelected(*this);
    const bool centreLines = PictureItemConversions::centreLineSourcesSelected(*this);
    const bool outlines = PictureItemConversions::outlineSourcesSelected(*this);
    if (pictures == canConvertPictures_ && centreLines == canTraceCentreLines_ && outlines == canTraceOutlines_)
        return;
    // All flags are stored before the one shared signal, so a listener never sees a mix of old and
    // new values.
    canConvertPictures_ = pictures;
    canTraceCentreLines_ = centreLines;
    canTraceOutlines_ = outlines;
    emit conversionState_Notify();
}

void PictureLayerPainter::allCleanFunction()
{
    PictureLayerListModel::getInstance()->forgetTextObject();
    PictureLayer* layer = PictureLayerListModel::getInstance()->currLayer();
    if (layer->visible) {
        qDeleteAll(layer->items);
        layer->items.clear();
    }
    forgetEditPoints_();
    selectedItems.clear();
    // Has to follow the clearing of the selection, which would otherwise still name deleted items.
    refreshConversionState();
    update();
}

void PictureLayerPainter::forgetEditPoints_()
{
    controlPoints.clear();
    controlPointsShown = false;
    grabbedControlPoint = -1;
    handleDragging = false;
    segmentHandlesShown = false;
    selectedSegment = nullptr;
    grabbedSegmentHandle = -1;
}

// Deletes nothing, because these are borrowed pointers. Unlike the cleaning methods it empties the
// clipboard too, since whole layers are about to disappear.
void PictureLayerPainter::dropReferences()
{
    forgetEditPoints_();
    selectedItems.clear();
    clipboardItems.clear();
    clipboardLayer = nullptr;
    currClickLayer = nullptr;
    refreshConversionState();
}

// Adds to the present selection instead of replacing it; the set ignores items already in it. The
// rectangle for the tags uses the float limits because its width, twice that value, still fits in
// a double.
void PictureLayerPainter::selectAll()
{
    PictureLayer* layer = PictureLayerListModel::getInstance()->currLayer();
    if (layer->visible)
        for (PictureItem* item : layer->items)
            selectedItems.insert(item);
    // Every text tag joins too.
    DynGenerateAddTagItemListModel::getInstance()->selectInRect(
        QRectF(QPointF(-FLT_MAX, -FLT_MAX), QPointF(FLT_MAX, FLT_MAX)), true);
    PictureLayerListModel::getInstance()->updateSelectionGeometry();
    update();
}

void PictureLayerPainter::dragEnterEvent(QDragEnterEvent* event)
{
    // Only the presence of a file list is checked here, so any file may be dragged in; dropEvent
    // sorts out the unusable ones. Without acceptance Qt would not deliver the drop.
    if (event->mimeData()->hasFormat(QStringLiteral("text/uri-list")))
        event->acceptProposedAction();
}

void PictureLayerPainter::dropEvent(QDropEvent* event)
{
    for (const QUrl& url : event->mimeData()->urls()) {
        const QString path = url.toLocalFile();
        // An unsuitable file is skipped without stopping the others in the same drop.
        if (isDesignerFile(path))
            UserFileRequests::getInstance()->open(path);
    }
}
