#include "io/PictureItem.h"

#include <algorithm>

namespace {

constexpr float kNoExtent = 1000000.0f;

struct Extremes
{
    float minX = kNoExtent, minY = kNoExtent, maxX = -kNoExtent, maxY = -kNoExtent;
    void add(const QPointF& p)
    {
        minX = std::min(minX, float(p.x()));
        minY = std::min(minY, float(p.y()));
        maxX = std::max(maxX, float(p.x()));
        maxY = std::max(maxY, float(p.y()));
    }
};

QPointF scaledMoved(const QPointF& p, double sx, double sy, double cx, double cy, double dx, double dy)
{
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
    } else if (kind == picture) {
        e.add(p1);
        e.add(p1 + QPointF(image.width(), image.height()));
    }
    bounds = QRectF(QPointF(e.minX, e.minY), QPointF(e.maxX, e.maxY));
}

void PictureItem::transform(double sx, double sy, double cx, double cy, double dx, double dy)
{
    auto map = [&](QPointF& p) { p = scaledMoved(p, sx, sy, cx, cy, dx, dy); };
    if (carriesPath(kind)) {
        for (PathNode& node : nodes) {
            map(node.start);
            map(node.c1);
            map(node.c2);
            map(node.end);
        }
    } else if (kind == rectangle || kind == ellipse) {
        map(p1);
        map(p2);
    }
    updateBounds();
}
