#pragma once

#include <QPointF>

// One element of a designer path: a cubic segment from start through c1 and
// c2 to end, or the start of a new figure. A straight segment has its
// control points on its ends.
struct PathNode
{
    enum Type { segment = 0, moveTo = 1 };

    int type = segment;
    QPointF start;
    QPointF c1;
    QPointF c2;
    QPointF end;

    static PathNode figureStart(const QPointF& p) { return PathNode{moveTo, p, {}, {}, {}}; }
    static PathNode straight(const QPointF& from, const QPointF& to)
    {
        return PathNode{segment, from, from, to, to};
    }
};
