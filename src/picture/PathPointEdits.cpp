/*
 * Edits a single item's points in place. A path is treated as a closed figure: a moveTo node
 * holding the start point, then segments, the last of which ends on that start. This shared joint
 * is why the edits look one node ahead, and two ahead when the next node is the moveTo. The
 * indices stored by appendControlPoints are those moveControlPoint takes, and they go stale once
 * nodes are inserted or removed. Of the edits here, only eraseNodesIn refreshes the item's bounds.
 */
#include "picture/PathPointEdits.h"

#include "io/PictureItem.h"

namespace {

// Expects an index of zero or more and a count above zero: with five nodes, 5 gives 0 and 6 gives
// 1, but a negative index would stay negative.
int wrapped(int index, int count)
{
    return index % count;
}

} // namespace

bool PathPointEdits::editablePath_(const PictureItem& item)
{
    return item.kind == PictureItem::polygon || item.kind == PictureItem::bezier;
}

void PathPointEdits::appendControlPoints(PictureItem& item, QVector<ControlPoint>& points)
{
    if (editablePath_(item)) {
        // The moveTo node gets no grab point, since the last segment ends on the same spot. The
        // stored index is the node's place in the list, not a running count of points.
        for (int i = 0; i < item.nodes.size(); ++i)
            if (item.nodes.at(i).type != PathNode::moveTo)
                points.append(ControlPoint{item.nodes.at(i).end, &item, i});
    } else if (item.kind == PictureItem::polyline) {
        for (int i = 0; i < item.nodes.size(); ++i) {
            const PathNode& node = item.nodes.at(i);
            points.append(ControlPoint{node.type == PathNode::moveTo ? node.start : node.end, &item, i});
        }
    } else if (item.kind == PictureItem::rectangle || item.kind == PictureItem::ellipse) {
        points.append(ControlPoint{item.p1, &item, 0});
        points.append(ControlPoint{item.p2, &item, 1});
        points.append(ControlPoint{QPointF(item.p2.x(), item.p1.y()), &item, 2});
        points.append(ControlPoint{QPointF(item.p1.x(), item.p2.y()), &item, 3});
    }
}

void PathPointEdits::moveControlPoint(PictureItem& item, int index, const QPointF& delta)
{
    const int count = item.nodes.size();
    if (editablePath_(item)) {
        if (index < 0 || index >= count)
            return;
        PathNode& node = item.nodes[index];
        node.end += delta;
        // With nodes M, A, B, C, dragging C (index 3) reaches M at 4 % 4 = 0 and then A at 5 % 4 =
        // 1, so all three copies of the joint move together.
        PathNode& next = item.nodes[wrapped(index + 1, count)];
        next.start = node.end;
        // The figure's closing point is also the start of its first segment.
        if (next.type == PathNode::moveTo)
            item.nodes[wrapped(index + 2, count)].start = node.end;
    } else if (item.kind == PictureItem::polyline) {
        if (index < 0 || index >= count)
            return;
        PathNode& node = item.nodes[index];
        if (node.type == PathNode::moveTo) {
            node.start += delta;
        } else {
            // The second handle travels with the end, and the next node's first handle is put on
            // its start below, so straight pieces stay straight.
            node.c2 += delta;
            node.end += delta;
        }
        // A polyline is open, so its last point has no follower and the index does not wrap.
        if (index + 1 < count) {
            item.nodes[index + 1].start = node.type == PathNode::moveTo ? node.start : node.end;
            item.nodes[index + 1].c1 = item.nodes[index + 1].start;
        }
    } else if (item.kind == PictureItem::rectangle || item.kind == PictureItem::ellipse) {
        switch (index) {
        case 0: item.p1 += delta; break;
        case 1: item.p2 += delta; break;
        // Corner 2 is made of p2.x and p1.y, so dragging it leaves the opposite corner 3 where it
        // was.
        case 2: item.p2.rx() += delta.x(); item.p1.ry() += delta.y(); break;
        case 3: item.p1.rx() += delta.x(); item.p2.ry() += delta.y(); break;
        default: break;
        }
    }
}

void PathPointEdits::setHandle(PictureItem& item, int index, const QPointF& point)
{
    const int count = item.nodes.size();
    if (!editablePath_(item) || index < 0 || index >= count)
        return;
    if (item.nodes.at(index).type == PathNode::segment)
        item.nodes[index].c2 = point;
    // The handle is reflected through the joint: with the joint at (10, 10) and the point at (12,
    // 13), the next first handle becomes (8, 7).
    PathNode& next = item.nodes[wrapped(index + 1, count)];
    if (next.type == PathNode::segment)
        next.c1 = 2 * next.start - point;
    else
        item.nodes[wrapped(index + 2, count)].c1 = 2 * next.start - point;
}

PathNode* PathPointEdits::insertNodeAfter(PictureItem& item, int index, const QPointF& point)
{
    const int count = item.nodes.size();
    if (!editablePath_(item) || count < 2 || index < 0 || index >= count)
        return nullptr;
    // The new node must end where the following one starts. After the last node that is the
    // moveTo's start, so the new node then closes the figure.
    const QPointF old = item.nodes.at(wrapped(index + 1, count)).start;
    item.nodes[index].end = point;
    item.nodes[index].c2 = point;
    item.nodes.insert(index + 1, PathNode{PathNode::segment, point, point, old, old});
    // The pointer leads into the item's own list and may dangle after the next insertion or
    // removal.
    return &item.nodes[index + 1];
}

// The point that vanishes is the end of the node at the index: that node is stretched to the next
// one's end, and the next one is taken out.
int PathPointEdits::removeNode(PictureItem& item, int index)
{
    const int count = item.nodes.size();
    if (!editablePath_(item) || count <= 2 || index < 0 || index >= count)
        return -1;
    const int nextIndex = wrapped(index + 1, count);
    PathNode& next = item.nodes[nextIndex];
    int removed = nextIndex;
    // The moveTo has to stay, so the first segment goes instead. With four nodes and index 3, node
    // 1 is removed, its end becomes the figure's start, and the node passed as 3 is now 2.
    if (next.type == PathNode::moveTo) {
        removed = wrapped(index + 2, count);
        const QPointF e = item.nodes.at(removed).end;
        next.start = e;
        item.nodes[index].end = e;
    } else {
        item.nodes[index].end = next.end;
    }
    item.nodes.removeAt(removed);
    return removed;
}

void PathPointEdits::eraseNodesIn(PictureItem& item, const QRectF& rect)
{
    if (!editablePath_(item) || item.nodes.size() <= 2)
        return;
    QVector<PathNode> kept;
    for (const PathNode& node : qAsConst(item.nodes)) {
        if (node.type == PathNode::moveTo) {
            if (!rect.contains(node.start))
                kept.append(node);
        } else if (!rect.contains(node.end)) {
            // If the moveTo was erased, the first surviving segment turns into the new start,
            // placed at its end point.
            kept.append(kept.isEmpty() ? PathNode::figureStart(node.end) : node);
        }
    }
    // Erasing corner (0, 0) of a square drops both the moveTo and the last segment. The figure
    // then starts at (10, 0) and ends at (0, 10), and this straight piece joins the two.
    if (kept.size() > 1 && kept.last().type == PathNode::segment && kept.last().end != kept.first().start)
        kept.append(PathNode::straight(kept.last().end, kept.first().start));
    item.nodes = kept;
    item.updateBounds();
}

PathNode* PathPointEdits::nodeAt(PictureItem& item, int index)
{
    if (!editablePath_(item) || index < 0 || index >= item.nodes.size())
        return nullptr;
    return &item.nodes[index];
}
