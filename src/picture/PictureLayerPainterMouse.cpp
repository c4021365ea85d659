// Mouse input of the designer's editor item: drawing shapes and polygons
// point by point, placing text and pictures, selecting, moving, editing path
// points and their handles, panning and zooming.
#include "picture/PictureLayerPainter.h"

#include "io/PictureItem.h"
#include "picture/DynGenerateAddTagItemListModel.h"
#include "picture/PictureLayer.h"
#include "picture/PictureLayerListModel.h"
#include "settings/CurrentMachinePara.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// The right edge of the top ruler's cursor mark while dragging.
constexpr double kRulerMarkLimit = 620.0;
// How near, in canvas pixels, a click must pass a selected path's outline.
constexpr float kSegmentPickDistance = 6.0f;

// The drawing code appends the shape in progress at the end of the layer's list, so the handlers
// find it again through this. An empty layer gives null, but layer itself must not be null.
PictureItem* lastItem(PictureLayer* layer)
{
    return layer->items.isEmpty() ? nullptr : layer->items.last();
}

// Only checks that the item is a polygon with nodes, so that first() and last() may be called on
// them. Whether it is still being drawn is kept in model->polygonOpen and must be tested
// separately.
bool isOpenPolygon(const PictureItem* item)
{
    return item && item->kind == PictureItem::polygon && !item->nodes.isEmpty();
}

// All four points fall on p, so a new segment has no length and no curvature until hovering or
// dragging moves its end and handles.
PathNode pointNode(int type, const QPointF& p)
{
    return PathNode{type, p, p, p, p};
}

// Cubic Bézier in its weighted form: t = 0 gives start and t = 1 gives end. At t = 0.5 the four
// points weigh 1/8, 3/8, 3/8 and 1/8.
QPointF bezierPoint(const PathNode& node, double t)
{
    const double s = 1.0 - t;
    return s * s * s * node.start + 3 * t * s * s * node.c1 + 3 * t * t * s * node.c2 + t * t * t * node.end;
}

} // namespace

// A press is offered in turn to the drawing tools, the closing of an open polygon, the edit marks
// and the item selection. The order matters: each stage may use up the press before the next one
// sees it.
void PictureLayerPainter::mousePressEvent(QMouseEvent* event)
{
    // pressPos is what pickSelect_ looks up in the pick image; lastMousePos is the base from which
    // the next move takes its delta.
    pressPos = lastMousePos = event->pos();
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    const QPointF p = toCanvas(event->pos());
    const bool left = event->buttons() & Qt::LeftButton, right = event->buttons() & Qt::RightButton;
    if (left && model->toolMode != 0) {
        setFocus(true);
        pressDrawing_(p, event->pos());
    }
    if (right && pressClosesPolygon_(event))
        return;
    // With a tool active, a left press ends here, as pressDrawing_ has dealt with it. A right
    // press goes on to editing and selecting even while a tool is active.
    if (!right && (model->toolMode != 0 || !left))
        return;
    // pressControlPoints_ returns false for a plain grab as well as for a miss. The isGrabbed_
    // test tells the two apart, so that grabbing a point does not replace the selection it belongs
    // to.
    const bool hit = controlPointsShown && pressControlPoints_(event, p);
    if (!hit && (!controlPointsShown || !isGrabbed_()))
        pickSelect_(event);
    model->updateSelectionGeometry();
    setFocus(true);
    update();
}

// Tool mode 2 starts text entry and mode 1 draws. A polygon takes one press for each point, while
// the other shapes are begun here, stretched by mouse moves and finished on release.
void PictureLayerPainter::pressDrawing_(const QPointF& p, const QPoint& screen)
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    PictureLayer* layer = model->currLayer();
    if (model->toolMode == 2) {
        // Text entry opens here; what is typed next lands at this point.
        model->textPos = p;
        // These are pixels of this editor item, whereas textPos above is in canvas coordinates.
        model->setXPosition(screen.x());
        model->setYPosition(screen.y());
        model->setDrawTextAppending(true);
        model->nextTextObjectName();
        return;
    }
    if (model->toolMode != 1 || model->drawType == PictureItem::none)
        return;
    if (model->drawType == PictureItem::polygon && model->polygonOpen) {
        PictureItem* polygon = lastItem(layer);
        // If the last item is not a polygon with nodes, the press neither extends anything nor
        // starts a new shape.
        if (isOpenPolygon(polygon)) {
            const QPointF first = polygon->nodes.first().start;
            // A press within the mark tolerance of the first point closes the outline. The last
            // edge is put exactly on that point, so no gap of a few pixels remains.
            if (nearCanvasPoint_(p, first)) {
                polygon->nodes.last().c2 = polygon->nodes.last().end = first;
                model->polygonOpen = model->polygonHandleDragging = false;
                polygon->updateBounds();
            } else {
                model->polygonHandleDragging = true;
                // The new segment starts at p, where hovering has already brought the end of the
                // previous one. Until the button is released, dragging shapes the handles around
                // this point.
                polygon->nodes.append(pointNode(PathNode::segment, p));
            }
        }
    } else {
        PictureItem* item = new PictureItem(model->drawType);
        item->color = model->color;
        item->pixelSize = model->pixelSize;
        if (model->drawType == PictureItem::polygon) {
            // The moveTo node anchors the first point, and the segment after it is the pending
            // edge whose end follows the cursor.
            item->nodes = {pointNode(PathNode::moveTo, p), pointNode(PathNode::segment, p)};
            model->polygonOpen = true;
            model->polygonHandleDragging = false;
        } else {
            // p1 stays at the press while moves drag p2 along; on release, p1 is compared with the
            // cursor to detect a click without a drag.
            item->p1 = item->p2 = p;
            model->shapeDragging = true;
        }
        // It has to go to the end of the list, because the move, hover and release handlers reach
        // the unfinished shape as the last item.
        layer->items.append(item);
    }
    update();
}

// Returns true whenever a polygon is being drawn, even if nothing was closed, so that the press
// does not fall through to selecting. The caller tests which buttons are held; here button() must
// also be the one that caused this event.
bool PictureLayerPainter::pressClosesPolygon_(QMouseEvent* event)
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    if (model->toolMode != 1 || model->drawType != PictureItem::polygon || !model->polygonOpen)
        return false;
    PictureItem* polygon = lastItem(model->currLayer());
    if (isOpenPolygon(polygon) && event->button() == Qt::RightButton) {
        // The right button ends the polygon on its first point, wherever the cursor is.
        const QPointF first = polygon->nodes.first().start;
        // Only the end and its handle move. c1 keeps the curve that was pulled at the start of
        // this edge.
        if (polygon->nodes.last().end != first)
            polygon->nodes.last().end = polygon->nodes.last().c2 = first;
        model->polygonOpen = model->polygonHandleDragging = false;
        polygon->updateBounds();
    }
    setFocus(true);
    update();
    return true;
}

// Tries the selected segment's handles, then the control points, then Shift to remove, Alt to
// insert, and last the outline itself. True means the press is used up. False means a miss or a
// plain grab, which the caller tells apart with isGrabbed_.
bool PictureLayerPainter::pressControlPoints_(QMouseEvent* event, const QPointF& p)
{
    grabbedControlPoint = -1;
    // The handles come first, since they may lie on top of a control point. If both handles are
    // within reach, c1 wins.
    if (segmentHandlesShown && selectedSegment) {
        const bool onFirst = nearCanvasPoint_(p, selectedSegment->c1);
        if (onFirst || nearCanvasPoint_(p, selectedSegment->c2)) {
            grabbedSegmentHandle = onFirst ? 0 : 1;
            handleDragging = false;
            controlPointsShown = true;
            return true;
        }
    }
    // From here on the old segment's handles are given up. This also keeps selectedSegment from
    // being followed after nodes are removed or inserted below, as its readers here test
    // segmentHandlesShown first.
    grabbedSegmentHandle = -1;
    segmentHandlesShown = false;
    // The first point within reach in list order wins, even if a later one is closer.
    for (int i = 0; i < controlPoints.size(); ++i) {
        if (nearCanvasPoint_(p, controlPoints.at(i).point)) {
            grabbedControlPoint = i;
            grabPoint = controlPoints.at(i).point;
            break;
        }
    }
    // A miss hides the marks for now; inserting a point or picking a segment below shows them
    // again.
    controlPointsShown = isGrabbed_();
    // This decides what a drag of the grabbed point does in dragSelection_: the left button pulls
    // its handles, the right button moves the point itself.
    handleDragging = event->buttons() & Qt::LeftButton;
    int index = -1;
    if (event->modifiers() & Qt::ShiftModifier && isGrabbed_()) {
        const ControlPoint grabbed = controlPoints.at(grabbedControlPoint);
        // Removing a node can shift the indexes of the others, so the list is rebuilt at once and
        // the grab, an index into the old list, is dropped.
        grabbed.item->removeNode(grabbed.index);
        rebuildControlPoints();
        grabbedControlPoint = -1;
        handleDragging = false;
        return true;
    }
    if (event->modifiers() & Qt::AltModifier) {
        // Passing false makes pickSegment split the segment it finds at p. A click too far from
        // the selected outlines changes nothing.
        PictureItem* item = pickSegment(p, index, false);
        if (!item)
            return false;
        rebuildControlPoints();
        // The point just inserted is the end of the split node.
        for (int i = 0; i < controlPoints.size(); ++i) {
            if (controlPoints.at(i).item == item && controlPoints.at(i).index == index) {
                grabbedControlPoint = i;
                grabPoint = p;
                handleDragging = true;
                break;
            }
        }
        controlPointsShown = isGrabbed_();
        return true;
    }
    // The grab alone needs no further work here; false together with isGrabbed_ makes the caller
    // leave the selection as it is.
    if (isGrabbed_())
        return false;
    // Passing true only looks for the segment, without splitting it, so that its two handles can
    // be shown.
    PictureItem* item = pickSegment(p, index, true);
    if (!item)
        return false;
    controlPointsShown = segmentHandlesShown = true;
    handleDragging = false;
    // A pointer, not a copy: dragging a handle writes through it. It is good only until the item's
    // nodes change, and segmentHandlesShown says when it may be read.
    selectedSegment = item->nodeAt(index);
    selectedSegmentIndex = index;
    grabbedSegmentHandle = -1;
    return true;
}

// Finds the item under the press from the pick image. A hit changes the selection; a miss clears
// it and, with the left button, starts a selection band.
void PictureLayerPainter::pickSelect_(QMouseEvent* event)
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    currClickLayer = nullptr;
    segmentHandlesShown = false;
    PictureItem* hit = itemAtPickPixel(renderPickImage(), pressPos);
    if (hit) {
        currClickLayer = model->currLayer();
        model->setSelectDrawType(PictureLayerListModel::nameOfKind(hit->kind));
        // Shift takes the item out, Alt adds it and a plain press selects it alone. With A and B
        // selected, a plain press on B keeps both, so that they can be dragged together, while one
        // on C leaves only C.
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
        // The band is a real rectangle item at the end of the current layer, so the ordinary move
        // code stretches it. finishAreaSelection_ or placeImportedPicture_ must take it out again.
        PictureItem* band = new PictureItem(PictureItem::rectangle);
        band->color = QColor(150, 150, 150, 100);
        band->p1 = band->p2 = toCanvas(event->pos());
        model->currLayer()->items.append(band);
        model->areaSelecting = true;
    }
}

// The branches go by priority: polygon handles come before the selection, and the selection before
// panning. The right button therefore pans only when nothing is selected; otherwise it drags the
// selection.
void PictureLayerPainter::mouseMoveEvent(QMouseEvent* event)
{
    // Set by moves with or without a button and cleared on release, not on press. An imported
    // picture is placed only while this is still false.
    movedSincePress = true;
    updateRulerMarks_(event->localPos(), false);
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    const QPointF p = toCanvas(event->pos());
    const QPoint screenDelta = event->pos() - lastMousePos;
    // Turns the step into canvas units: at a zoom of 2, a drag of 10 pixels moves things by 5.
    const QPointF d = QPointF(screenDelta) / double(xRatio);
    lastMousePos = event->pos();
    PictureLayer* layer = model->currLayer();
    // A shape still marked as being dragged follows the cursor even when no button is reported as
    // held.
    if (event->buttons() == Qt::NoButton) {
        if (!model->shapeDragging || layer->items.isEmpty())
            return;
        layer->items.last()->p2 = p;
    } else if (model->polygonHandleDragging && model->polygonOpen && event->buttons() & Qt::LeftButton) {
        // Pulls the handles of the point just added, mirrored about it.
        PictureItem* polygon = lastItem(layer);
        // With only the moveTo node and the first segment there is no earlier edge whose handle
        // could be mirrored.
        if (isOpenPolygon(polygon) && polygon->nodes.size() > 2) {
            PathNode& added = polygon->nodes.last();
            PathNode& before = polygon->nodes[polygon->nodes.size() - 2];
            // During the drag, end holds the handle's position rather than the edge's end.
            // Hovering moves it back to the cursor after the release.
            added.c2 = added.end = p;
            // Mirroring keeps the curve smooth through the point: with the point at (10, 10) and
            // the cursor at (13, 12), the earlier edge's handle goes to (7, 8).
            before.c2 = 2 * before.end - p;
        }
    } else if (!selectedItems.isEmpty()) {
        dragSelection_(p, d);
    } else if (event->buttons() & Qt::RightButton) {
        xOffset += float(screenDelta.x());
        yOffset += float(screenDelta.y());
        // Text tags are told of the changed offset here, as they are after zooming.
        DynGenerateAddTagItemListModel::getInstance()->notifyViewChanged();
    } else if (event->buttons() & Qt::LeftButton && !layer->items.isEmpty()) {
        layer->items.last()->p2 = p;
    }
    update();
    model->updateSelectionGeometry();
}

// A grabbed control point comes first, then a handle of the selected segment, and only when
// neither is held does the whole selection move.
void PictureLayerPainter::dragSelection_(const QPointF& p, const QPointF& d)
{
    if (isGrabbed_()) {
        ControlPoint& grabbed = controlPoints[grabbedControlPoint];
        if (handleDragging) {
            // Left-dragging a point pulls its handles; near the point they collapse onto it.
            grabbed.item->setHandle(grabbed.index, nearCanvasPoint_(p, grabPoint) ? grabPoint : p);
        } else {
            grabbed.item->moveControlPoint(grabbed.index, d);
            // The list keeps the position for drawing and hit tests, so it must move along with
            // the node.
            grabbed.point += d;
        }
        return;
    }
    if (segmentHandlesShown && selectedSegment && grabbedSegmentHandle != -1) {
        // Near its own end of the segment a handle snaps onto it, so that the curve no longer
        // bends at that end.
        PathNode& segment = *selectedSegment;
        if (grabbedSegmentHandle == 1)
            segment.c2 = nearCanvasPoint_(p, segment.end) ? segment.end : p;
        else
            segment.c1 = nearCanvasPoint_(p, segment.start) ? segment.start : p;
        return;
    }
    // Items move first; the control point marks follow by the same step below, so they stay on the
    // path without a rebuild.
    moveSelection_(d);
    const bool pathSelected = std::any_of(selectedItems.cbegin(), selectedItems.cend(), [](const PictureItem* item) {
        return item->kind == PictureItem::polygon || item->kind == PictureItem::bezier;
    });
    if (controlPointsShown && pathSelected)
        for (ControlPoint& point : controlPoints)
            point.point += d;
}

// Path kinds keep their shape in nodes and the others in p1 and p2, so only the set in use is
// moved. The bounds are shifted rather than worked out again, which suffices because the size does
// not change.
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

// Finishes whatever the press and the moves began: a waiting picture, a polygon handle, a new
// shape or a selection band. The drag flags are cleared at the end, after the branches have read
// them.
void PictureLayerPainter::mouseReleaseEvent(QMouseEvent* event)
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    if (!model->importImageBase.isEmpty() && !movedSincePress && event->button() == Qt::LeftButton) {
        placeImportedPicture_();
        update();
        return;
    }
    const QPointF p = toCanvas(event->pos());
    movedSincePress = false;
    PictureLayer* layer = model->currLayer();
    QRectF band;
    if (model->polygonHandleDragging && model->polygonOpen) {
        model->polygonHandleDragging = false;
        PictureItem* polygon = lastItem(layer);
        // Makes the pulled handle the start handle of the new edge. It must be stored now, because
        // the next hover moves c2 and end to the cursor.
        if (isOpenPolygon(polygon) && polygon->nodes.size() >= 2)
            polygon->nodes.last().c1 = polygon->nodes.last().c2;
    } else if (model->shapeDragging && !layer->items.isEmpty()) {
        PictureItem* last = layer->items.last();
        // A click without a drag leaves no shape.
        if (last->p1 == p) {
            // The list holds plain pointers, so the item leaves it before it is deleted.
            layer->items.removeLast();
            delete last;
        } else {
            last->updateBounds();
        }
    } else if (model->areaSelecting && !layer->items.isEmpty() && selectedItems.isEmpty()) {
        // The result stays an empty rectangle if the band was only a click, and the tag selection
        // is then cleared below.
        band = finishAreaSelection_(p, event->modifiers() & Qt::ShiftModifier);
        model->updateSelectionGeometry();
    }
    handleDragging = false;
    // A band picks the text tags it covers, keeping those already picked;
    // any other release drops the tag selection.
    DynGenerateAddTagItemListModel* tags = DynGenerateAddTagItemListModel::getInstance();
    if (model->areaSelecting && band.width() > 0.0 && band.height() > 0.0)
        tags->selectInRect(band, true);
    else
        tags->clearSelection();
    // Cleared only now, because the tag test above still needs areaSelecting.
    model->shapeDragging = false;
    model->areaSelecting = false;
    update();
}

// Takes the band out of the layer and adds the items it touches to the selection. Returns the
// covered canvas area, or an empty rectangle if the band has no extent. The band's own corners are
// used, not the release point.
QRectF PictureLayerPainter::finishAreaSelection_(const QPointF&, bool eraseNodes)
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    PictureLayer* layer = model->currLayer();
    // The band has to leave the layer before the pick image is rendered; otherwise it would cover
    // the items below it and be picked itself.
    PictureItem* band = layer->items.takeLast();
    // A band dragged up and to the left has its corners swapped: (50, 40) to (10, 20) becomes left
    // 10, top 20, width 40, height 20.
    const QRectF area = QRectF(band->p1, band->p2).normalized();
    const bool spans = band->kind == PictureItem::rectangle && band->p1 != band->p2;
    delete band;
    if (!spans)
        return QRectF();
    const QImage pick = renderPickImage();
    // The same mapping as in paint, from canvas to pixels: with ratio 2 and offset 30, canvas x 10
    // becomes pixel 50.
    auto screen = [](double v, float ratio, float offset) { return int(ratio * float(v) + offset); };
    // Clamping to the image keeps the scan short when the band reaches beyond the editor. The
    // upper limits are exclusive in the loops below.
    const int x0 = std::max(0, screen(area.left(), xRatio, xOffset));
    const int x1 = std::min(pick.width() - 1, screen(area.right(), xRatio, xOffset));
    const int y0 = std::max(0, screen(area.top(), yRatio, yOffset));
    const int y1 = std::min(pick.height() - 1, screen(area.bottom(), yRatio, yOffset));
    // Many pixels belong to the same item; the set keeps one entry for each.
    QSet<PictureItem*> hits;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (PictureItem* item = itemAtPickPixel(pick, QPoint(x, y)))
                hits.insert(item);
    // A pixel shows only the topmost item, so a path lying under others may have no hit. Such a
    // path is still selected if its bounds lie wholly inside the band.
    for (PictureItem* item : layer->items) {
        if (hits.contains(item)) {
            selectedItems.insert(item);
            model->setSelectDrawType(PictureLayerListModel::nameOfKind(item->kind));
        } else if (PictureItem::carriesPath(item->kind) && !item->nodes.isEmpty()
                   && area.contains(item->bounds.normalized())) {
            selectedItems.insert(item);
        }
    }
    // Shift erases the points of the selected paths that the band covers.
    if (eraseNodes)
        for (PictureItem* item : layer->items)
            if (selectedItems.contains(item))
                item->eraseNodesIn(area);
    return area;
}

// Puts the waiting picture on the current layer at the offsets set in the model, not at the
// clicked point, and makes it the only selected item.
void PictureLayerPainter::placeImportedPicture_()
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    // The press that placed the picture started a selection band; it must
    // not stay behind as a drawn rectangle.
    PictureLayer* layer = model->currLayer();
    if (model->areaSelecting && !layer->items.isEmpty())
        delete layer->items.takeLast();
    // mouseReleaseEvent returns right after this call and does not reach its own clearing of these
    // flags.
    model->areaSelecting = model->shapeDragging = false;
    // Emptying this ends the placing, so the next click selects as usual. It happens before the
    // size check, so a picture that cannot be placed does not keep waiting.
    model->importImageBase.clear();
    emit model->importImageBase_Notify();
    const double depth = CurrentMachinePara::getInstance()->machineDepth;
    // Scales the wanted height from machine depth to canvas height: 50 on a depth of 300 with a
    // canvas height of 600 gives 100. A depth of zero gives 0 instead of a division by zero.
    const int height = depth > 0.0 ? int(model->imageConvertHeight * (model->paintHeight / depth)) : 0;
    const QImage picture = model->importImage;
    model->importImage = QImage();
    // A plate without depth or a picture scaled to nothing places nothing.
    if (picture.isNull() || height <= 0)
        return;
    // The picture stays a picture until the user converts it, so that the
    // panel's conversions have it to act on; it comes selected for them.
    PictureItem* placed = new PictureItem(PictureItem::image);
    placed->p1 = QPointF(double(model->imageOffsetX), double(model->imageOffsetY));
    placed->color = model->color;
    placed->pixelSize = model->pixelSize;
    placed->picture = PictureLayerListModel::scaledPicture(picture, height);
    placed->updateBounds();
    layer->items.append(placed);
    // Control points and handles belong to the items selected before, so they are dropped before
    // the selection is replaced.
    forgetEditPoints_();
    selectedItems = {placed};
    currClickLayer = layer;
    model->setSelectDrawType(PictureLayerListModel::nameOfKind(placed->kind));
    model->updateSelectionGeometry();
}

void PictureLayerPainter::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The first click of the pair has already set the selection, so it tells whether the double
    // click fell on an item.
    controlPointsShown = !selectedItems.isEmpty();
    grabbedControlPoint = -1;
    handleDragging = segmentHandlesShown = false;
    selectedSegment = nullptr;
    // On an item the double click edits its points; on empty canvas it places a text tag.
    if (controlPointsShown) {
        rebuildControlPoints();
    } else {
        const QPointF p = toCanvas(event->pos());
        DynGenerateAddTagItemListModel::getInstance()->addTag(float(p.x()), float(p.y()));
    }
    update();
}

// Besides the ruler marks and the cursor text, this moves the pending polygon edge. Only its end
// and c2 follow the mouse; c1 keeps the handle set when the last point was released.
void PictureLayerPainter::hoverMoveEvent(QHoverEvent* event)
{
    updateRulerMarks_(event->posF(), true);
    // Kept for paintEditMarks_, which marks the first point when the cursor is near enough to
    // close the polygon.
    hoverPos = event->pos();
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    if (model->polygonOpen) {
        // The pending edge follows the cursor.
        PictureItem* polygon = lastItem(model->currLayer());
        if (isOpenPolygon(polygon))
            polygon->nodes.last().c2 = polygon->nodes.last().end = toCanvas(event->pos());
        update();
    }
    // The cursor shows what a click would do with the key held: Shift removes and Alt adds. With
    // both held, Shift wins, as it does in pickSelect_.
    if (event->modifiers() & Qt::ShiftModifier)
        setCursor(removeCursor);
    else if (event->modifiers() & Qt::AltModifier)
        setCursor(addCursor);
    else
        setCursor(Qt::ArrowCursor);
    reportCursorPosition_(event->pos());
}

// Keeps the marks within the canvas as it appears on screen. With offset 30, ratio 2 and width
// 200, the right edge is at 430, so a cursor at 500 puts the mark at 430.
void PictureLayerPainter::updateRulerMarks_(const QPointF& at, bool hovering)
{
    const PictureLayerListModel* model = PictureLayerListModel::getInstance();
    const double right = model->paintWidth * double(xRatio) + double(xOffset);
    const double bottom = model->paintHeight * double(yRatio) + double(yOffset);
    double x = std::min(right, std::max(at.x(), double(xOffset)));
    double y = std::min(bottom, std::max(at.y(), double(yOffset)));
    // A drag can leave the editor: to the left or above, the mark goes to 0 instead of the canvas
    // edge, and far to the right it goes to the fixed limit.
    if (!hovering) {
        if (at.x() < 0.0)
            x = 0.0;
        else if (at.x() > kRulerMarkLimit)
            x = kRulerMarkLimit;
        if (at.y() < 0.0)
            y = 0.0;
    }
    setXScaleplateTipX(x);
    setYScaleplateTipY(y);
}

void PictureLayerPainter::reportCursorPosition_(const QPointF& at)
{
    const QPointF canvas = toCanvas(at);
    QString text = QStringLiteral("x:%1 y:%2/X:%3 Y:%4")
                       .arg(int(at.x()))
                       .arg(int(at.y()))
                       .arg(canvas.x(), 0, 'f', 3)
                       .arg(canvas.y(), 0, 'f', 3);
    if (segmentHandlesShown && selectedSegment) {
        // The length is that of the straight line between the ends, not of the curve: (0, 0) to
        // (3, 4) shows 5.000 however far the handles are pulled.
        const QPointF span = selectedSegment->end - selectedSegment->start;
        text += QStringLiteral(" L:%1 I:%2")
                    .arg(std::hypot(span.x(), span.y()), 0, 'f', 3)
                    .arg(selectedSegmentIndex);
    }
    PictureLayerListModel::getInstance()->setCurrCursorPosInfo(text);
}

void PictureLayerPainter::wheelEvent(QWheelEvent* event)
{
    // A usual wheel notch of 120 gives 1.05 and one back gives 0.95, so zooming in and out again
    // ends at 0.9975 of the old scale.
    const float factor = 1.0f + float(event->angleDelta().y() / 2400.0);
    const float oldRatio = xRatio;
    xRatio *= factor;
    yRatio *= factor;
    setPaintScale(xRatio);
    // The point under the cursor stays put.
    const QPointF at = event->position();
    // With the cursor at 140, offset 30 and a zoom from 1 to 1.05, dx is 110. It grows by 5.5, cut
    // to 5, so the offset becomes 25. Cutting to whole pixels can shift the point by less than a
    // pixel per step.
    const int dx = int(float(at.x()) - xOffset);
    xOffset -= float(int(dx * xRatio / oldRatio - dx));
    // The vertical step also divides by the old xRatio, so it relies on both ratios being equal;
    // the wheel scales them by the same factor.
    const int dy = int(float(at.y()) - yOffset);
    yOffset -= float(int(dy * yRatio / oldRatio - dy));
    PictureLayerListModel::getInstance()->setScaleRatio(double(xRatio));
    DynGenerateAddTagItemListModel::getInstance()->notifyViewChanged();
    update();
}

// Samples points along each segment and returns the index of the node whose curve comes closest,
// with the distance in canvas units. Other kinds and items without nodes give -1 and FLT_MAX.
int PictureLayerPainter::nearestSegment(const PictureItem& item, const QPointF& point, float& distance) const
{
    distance = FLT_MAX;
    if ((item.kind != PictureItem::polygon && item.kind != PictureItem::bezier) || item.nodes.isEmpty())
        return -1;
    // About 1.2 screen pixels, but not below 0.3 canvas units: 1.2 at zoom 1 and 0.3 at zoom 10.
    // The lower limit keeps the number of samples down at high zoom.
    const float step = std::max({0.3f, 1.0f / xRatio, 6.0f / (5.0f * xRatio)});
    int best = -1;
    for (int i = 0; i < item.nodes.size(); ++i) {
        const PathNode& node = item.nodes.at(i);
        if (node.type == PathNode::moveTo)
            continue;
        const QPointF toC1 = node.c1 - node.start;
        // The path over the handles is never shorter than the curve, so the sample count errs on
        // the high side.
        const double length = std::abs(toC1.x()) + std::abs(toC1.y()) + std::hypot((node.c2 - node.c1).x(), (node.c2 - node.c1).y())
                              + std::hypot((node.end - node.c2).x(), (node.end - node.c2).y());
        // At least one sample, so that a segment without length is still tested at its end. A
        // length of 61 with a step of 1.2 gives 50.
        const int samples = std::max(1, int(length / double(step)));
        for (int j = 1; j <= samples; ++j) {
            const QPointF gap = point - bezierPoint(node, double(j) / samples);
            const float d = float(std::hypot(gap.x(), gap.y()));
            // The strict comparison leaves a tie with the earlier node.
            if (d < distance) {
                distance = d;
                best = i;
            }
        }
    }
    return best;
}

// Searches the selected items only. On success, index is the node of the nearest segment; on a
// miss, the result is null and index is -1. When a point is inserted, the caller must rebuild the
// control points.
PictureItem* PictureLayerPainter::pickSegment(const QPointF& point, int& index, bool noInsert)
{
    index = -1;
    PictureItem* best = nullptr;
    float bestDistance = FLT_MAX;
    for (PictureItem* item : qAsConst(selectedItems)) {
        float distance = FLT_MAX;
        const int node = nearestSegment(*item, point, distance);
        if (node >= 0 && distance < bestDistance) {
            best = item;
            bestDistance = distance;
            index = node;
        }
    }
    // The limit is in canvas units and does not shrink with the zoom: at zoom 2 it reaches 12
    // screen pixels. A distance of exactly 6 is already a miss.
    if (!best || bestDistance >= kSegmentPickDistance) {
        index = -1;
        return nullptr;
    }
    if (!noInsert)
        best->insertNodeAfter(index, point);
    return best;
}

// The order follows the selection set, so an index into the old list means nothing afterwards.
// Callers must reset grabbedControlPoint or look it up again.
void PictureLayerPainter::rebuildControlPoints()
{
    controlPoints.clear();
    for (PictureItem* item : qAsConst(selectedItems))
        item->appendControlPoints(controlPoints);
}
