#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/Vec2i.h"

// Small exact helpers on integer grid vectors.
namespace GridVector {

inline Vec2i minus(const Vec2i& a, const Vec2i& b)
{
    return Vec2i(a.x - b.x, a.y - b.y);
}

// |dx| + |dy| in 64 bits.
inline int64_t manhattanLength(const Vec2i& v)
{
    return std::llabs(int64_t(v.x)) + std::llabs(int64_t(v.y));
}

// Collinear with a and b and strictly between them (64-bit exact).
inline bool strictlyInsideSegment(const Vec2i& q, const Vec2i& a, const Vec2i& b)
{
    const Vec2i qa = minus(q, a);
    const Vec2i qb = minus(q, b);
    const int64_t cross = int64_t(qa.x) * qb.y - int64_t(qa.y) * qb.x;
    const int64_t dot = int64_t(qa.x) * qb.x + int64_t(qa.y) * qb.y;
    return cross == 0 && dot < 0;
}

// The bounding boxes of segments a1a2 and b1b2 meet (touching counts).
inline bool segmentBoxesOverlap(const Vec2i& a1, const Vec2i& a2, const Vec2i& b1, const Vec2i& b2)
{
    return !(std::max(a1.x, a2.x) < std::min(b1.x, b2.x) || std::max(b1.x, b2.x) < std::min(a1.x, a2.x)
             || std::max(a1.y, a2.y) < std::min(b1.y, b2.y) || std::max(b1.y, b2.y) < std::min(a1.y, a2.y));
}

// Selection sort by Manhattan distance of pointOf(item) from origin; the
// first of equal minima wins, so equal distances keep a fixed order.
template <typename Item, typename PointOf>
void sortByManhattanDistance(std::vector<Item>& items, const Vec2i& origin, PointOf pointOf)
{
    auto distance = [&](const Item& item) { return manhattanLength(minus(pointOf(item), origin)); };
    for (size_t i = 0; i + 1 < items.size(); ++i) {
        size_t best = i;
        for (size_t j = i + 1; j < items.size(); ++j)
            if (distance(items[j]) < distance(items[best]))
                best = j;
        std::swap(items[i], items[best]);
    }
}

} // namespace GridVector
