#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QVector>

#include "io/ControlPoint.h"

struct PathNode;
struct PictureItem;

// The point edits the editor's mouse makes on one item: its grab points,
// moving one of them, pulling a path node's handles, and inserting, removing
// and erasing path nodes. Indices wrap round the node list, since a drawn
// figure closes on its first node.
class PathPointEdits
{
public:
    // Path nodes: every segment's end; polylines: every point; boxes: the
    // corners p1 (0), p2 (1), (p2.x, p1.y) (2) and (p1.x, p2.y) (3).
    static void appendControlPoints(PictureItem& item, QVector<ControlPoint>& points);
    // Moves one grab point; a node's end drags the next node's start along.
    static void moveControlPoint(PictureItem& item, int index, const QPointF& delta);
    // Sets the node's second handle and mirrors it into the next node's
    // first, so the curve stays smooth through the joint.
    static void setHandle(PictureItem& item, int index, const QPointF& point);
    // Splits the node at the point; the new straight node, or none.
    static PathNode* insertNodeAfter(PictureItem& item, int index, const QPointF& point);
    // Takes out the node after the index; its index, or -1.
    static int removeNode(PictureItem& item, int index);
    // Drops every node whose point lies in the rectangle and closes the rest.
    static void eraseNodesIn(PictureItem& item, const QRectF& rect);
    static PathNode* nodeAt(PictureItem& item, int index);

private:
    static bool editablePath_(const PictureItem& item);
};
