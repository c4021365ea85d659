/*
 * Edits the geometry of one drawing item and works out its bounds, picking the fields by kind:
 * paths use nodes, boxes use p1 and p2, images use p1 and the picture's size. Polygon and curve
 * nodes are treated as a ring in which a node's end is also the next node's start, so an edit has
 * to keep both in step. transform and eraseNodesIn refresh the bounds themselves; after the other
 * edits they are stale until updateBounds is called.
 */
#include "io/PictureItem.h"

#include <algorithm>

namespace {

constexpr float kNoExtent = 1000000.0f;

struct Extremes
{
    // The limits start inside out so that the first point added replaces both; with no point they
    // stay inverted.
    float minX = kNoExtent, minY = kNoExtent, maxX = -kNoExtent, maxY = -kNoExtent;
    void add(const QPointF& p)
    {
        minX = std::min(minX, float(p.x()));
        minY = std::min(minY, float(p.y()));
        maxX = std::max(maxX, float(p.x()));
        maxY = std::max(maxY, float(p.y()));
    }
};

// A polyline's point i is its figure start or its i-th segment's end.
QPointF& polylinePoint(PathNode& node)
{
    return node.type == PathNode::moveTo ? node.start : node.end;
}

QPointF scaledMoved(const QPointF& p, double sx, double sy, double cx, double cy, double dx, double dy)
{
    // With x = 10, centre 4, factor 2 and shift 1 this gives (10 - 4) * 2 + 4 + 1 = 17.
    return QPointF((p.x() - cx) * sx + cx + dx, (p.y() - cy) * sy + cy + dy);
}

} // namespace

void PictureItem::updateBounds()
{
    Extremes e;
    if (carriesPath(kind)) {
        for (const PathNode& node : nodes)
            e.add(node.type == PathNode::moveTo ? node.start : node.end);
    } else if (kind == rectangle || kind == ellipse) {
        e.add(p1);
        e.add(p2);
    } else if (kind == image) {
        e.add(p1);
        e.add(p1 + QPointF(picture.width(), picture.height()));
    }
    bounds = QRectF(QPointF(e.minX, e.minY), QPointF(e.maxX, e.maxY));
}

void PictureItem::transform(double sx, double sy, double cx, double cy, double dx, double dy)
{
    auto map = [&](QPointF& p) { p = scaledMoved(p, sx, sy, cx, cy, dx, dy); };
    if (carriesPath(kind)) {
        // Control points go through the same mapping as the ends, so a curve keeps its shape and a
        // straight segment stays straight.
        for (PathNode& node : nodes) {
            map(node.start);
            map(node.c1);
            map(node.c2);
            map(node.end);
        }
    } else if (kind == rectangle || kind == ellipse) {
        map(p1);
        map(p2);
    } else if (kind == image) {
        transformImage_(sx, sy, cx, cy, dx, dy);
    }
    updateBounds();
}

void PictureItem::transformImage_(double sx, double sy, double cx, double cy, double dx, double dy)
{
    p1 = scaledMoved(p1, sx, sy, cx, cy, dx, dy);
    if (picture.isNull())
        return;
    // Scaling to a width keeps the aspect ratio, so sy sets the size only when sx is exactly 1.
    // The floor of one pixel matters for small results: 3 pixels at 0.1 would truncate to 0 and
    // leave a null picture.
    if (sx != 1.0)
        picture = picture.scaledToWidth(std::max(int(picture.width() * std::abs(sx)), 1), Qt::FastTransformation);
    else if (sy != 1.0)
        picture = picture.scaledToHeight(std::max(int(picture.height() * std::abs(sy)), 1), Qt::FastTransformation);
    // A negative factor mirrors the picture about the centre: its top-left
    // corner is then the mapped opposite corner.
    if (sx < 0.0 || sy < 0.0) {
        // For example, a picture 20 wide at x = 10, mirrored about 0, has p1 mapped to -10 but
        // covers -30 to -10, so the width is taken off.
        picture = picture.mirrored(sx < 0.0, sy < 0.0);
        if (sx < 0.0)
            p1.rx() -= picture.width();
        if (sy < 0.0)
            p1.ry() -= picture.height();
    }
}

void PictureItem::appendControlPoints(QList<ControlPoint>& points)
{
    if (kind == polygon || kind == bezier) {
        // The index stored with a point is the node's own, not its place in the list, because
        // moveControlPoint looks the node up by it.
        for (int i = 0; i < nodes.size(); ++i)
            if (nodes.at(i).type != PathNode::moveTo)
                points.append(ControlPoint{nodes.at(i).end, this, i});
    } else if (kind == polyline) {
        for (int i = 0; i < nodes.size(); ++i)
            points.append(ControlPoint{polylinePoint(nodes[i]), this, i});
    } else if (kind == rectangle || kind == ellipse) {
        points.append(ControlPoint{p1, this, 0});
        points.append(ControlPoint{p2, this, 1});
        points.append(ControlPoint{QPointF(p2.x(), p1.y()), this, 2});
        points.append(ControlPoint{QPointF(p1.x(), p2.y()), this, 3});
    }
}

void PictureItem::moveControlPoint(int index, const QPointF& delta)
{
    if (holdsPathIndex_(index)) {
        PathNode& node = nodes[index];
        node.end += delta;
        // The index wraps, so in a figure of a start and three segments, moving node 3 also moves
        // the start in node 0 and the beginning of node 1.
        PathNode& next = nodes[wrapped_(index + 1)];
        next.start = node.end;
        // The moved point closed a figure: the figure's first segment starts there too.
        if (next.type == PathNode::moveTo)
            nodes[wrapped_(index + 2)].start = node.end;
    } else if (kind == polyline && index >= 0 && index < nodes.size()) {
        PathNode& node = nodes[index];
        polylinePoint(node) += delta;
        // Control points follow the ends on both sides of the joint, which keeps the polyline's
        // segments straight.
        if (node.type == PathNode::segment)
            node.c2 = node.end;
        if (index + 1 < nodes.size() && nodes.at(index + 1).type == PathNode::segment)
            nodes[index + 1].start = nodes[index + 1].c1 = polylinePoint(node);
    } else if (kind == rectangle || kind == ellipse) {
        switch (index) {
        case 0: p1 += delta; break;
        case 1: p2 += delta; break;
        case 2: p2.rx() += delta.x(); p1.ry() += delta.y(); break;
        case 3: p1.rx() += delta.x(); p2.ry() += delta.y(); break;
        default: break;
        }
    }
}

void PictureItem::setHandle(int index, const QPointF& point)
{
    if (!holdsPathIndex_(index))
        return;
    if (nodes.at(index).type == PathNode::segment)
        nodes[index].c2 = point;
    // wrapped_ divides by the node count, so the index check above must come first. With the joint
    // at (10, 10) and the handle at (7, 12), the opposite handle becomes (13, 8).
    PathNode& next = nodes[wrapped_(index + 1)];
    if (next.type == PathNode::segment)
        next.c1 = 2 * next.start - point;
    else
        nodes[wrapped_(index + 2)].c1 = 2 * next.start - point;
}

PathNode* PictureItem::insertNodeAfter(int index, const QPointF& point)
{
    if (!holdsPathIndex_(index) || nodes.size() < 2)
        return nullptr;
    // Taken by value before the insertion, which may move the nodes in memory. The new segment
    // ends here, where the following node begins, so the ring stays connected.
    const QPointF old = nodes.at(wrapped_(index + 1)).start;
    nodes[index].end = point;
    nodes[index].c2 = point;
    nodes.insert(index + 1, PathNode::straight(point, old));
    return &nodes[index + 1];
}

int PictureItem::removeNode(int index)
{
    if (!holdsPathIndex_(index) || nodes.size() <= 2)
        return -1;
    const int nextIndex = wrapped_(index + 1);
    PathNode& next = nodes[nextIndex];
    int removed = nextIndex;
    // Removing the point that closes a figure moves its start. For start A and segments to B, C
    // and A, removing node 3 drops the segment to B and leaves start B with segments to C and B.
    // Indices above the returned one shift down by one.
    if (next.type == PathNode::moveTo) {
        removed = wrapped_(index + 2);
        const QPointF e = nodes.at(removed).end;
        next.start = e;
        nodes[index].end = e;
    } else {
        nodes[index].end = next.end;
    }
    nodes.remove(removed);
    return removed;
}

void PictureItem::eraseNodesIn(const QRectF& rect)
{
    if ((kind != polygon && kind != bezier) || nodes.size() <= 2)
        return;
    QVector<PathNode> kept;
    for (const PathNode& node : qAsConst(nodes)) {
        if (node.type == PathNode::moveTo) {
            if (!rect.contains(node.start))
                kept.append(node);
        } else if (rect.contains(node.end)) {
            continue;
        } else if (kept.isEmpty()) {
            // When the start itself was erased, the first surviving point becomes the new start.
            // Erasing A from A, B, C, A leaves start B and a segment to C, and the step after the
            // loop adds C to B.
            kept.append(PathNode::figureStart(node.end));
        } else {
            kept.append(node);
        }
    }
    if (kept.size() > 1 && kept.last().type == PathNode::segment && kept.last().end != kept.first().start)
        kept.append(PathNode::straight(kept.last().end, kept.first().start));
    nodes = kept;
    updateBounds();
}

PathNode* PictureItem::nodeAt(int index)
{
    // Polylines get null too, since the index check accepts polygons and curves only.
    return holdsPathIndex_(index) ? &nodes[index] : nullptr;
}
