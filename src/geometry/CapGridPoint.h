#pragma once

#include <QVector2D>

#include <cmath>
#include <cstdint>

// A point of a cut face on a grid of 2^-40 mm: fine enough that every float
// coordinate from 2^-17 mm up lands on it unrounded, so two section points
// that differ as floats stay apart, and small enough that the orientation
// of three points is exact in 128-bit integers within CapGridPoint::limit.
struct CapGridPoint
{
    int64_t x = 0;
    int64_t y = 0;

    // Largest coordinate, in millimetres, the exact tests allow.
    static constexpr double limit = 4096.0;

    static bool fromPlane(const QVector2D& p, CapGridPoint& out)
    {
        const double scale = 1099511627776.0; // 2^40
        if (!(std::fabs(double(p.x())) <= limit) || !(std::fabs(double(p.y())) <= limit))
            return false;
        out.x = std::llround(double(p.x()) * scale);
        out.y = std::llround(double(p.y()) * scale);
        return true;
    }

    bool operator==(const CapGridPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const CapGridPoint& o) const { return !(*this == o); }
    bool operator<(const CapGridPoint& o) const { return x < o.x || (x == o.x && y < o.y); }
};

namespace CapGrid {

using Wide = __int128;

inline Wide cross(const CapGridPoint& o, const CapGridPoint& a, const CapGridPoint& b)
{
    return Wide(a.x - o.x) * Wide(b.y - o.y) - Wide(a.y - o.y) * Wide(b.x - o.x);
}

// 1 when a, b, c turn counter-clockwise, -1 clockwise, 0 on one line.
inline int orient(const CapGridPoint& a, const CapGridPoint& b, const CapGridPoint& c)
{
    const Wide v = cross(a, b, c);
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

inline Wide squaredDistance(const CapGridPoint& a, const CapGridPoint& b)
{
    const Wide dx = Wide(b.x - a.x), dy = Wide(b.y - a.y);
    return dx * dx + dy * dy;
}

// Whether p lies on the closed segment ab, a and b apart.
inline bool onSegment(const CapGridPoint& p, const CapGridPoint& a, const CapGridPoint& b)
{
    if (orient(a, b, p) != 0)
        return false;
    const Wide along = Wide(p.x - a.x) * Wide(b.x - a.x) + Wide(p.y - a.y) * Wide(b.y - a.y);
    return along >= 0 && along <= squaredDistance(a, b);
}

// Whether the closed segments ab and cd share a point.
inline bool segmentsMeet(const CapGridPoint& a, const CapGridPoint& b, const CapGridPoint& c, const CapGridPoint& d)
{
    const int o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
    if (o1 * o2 < 0 && o3 * o4 < 0)
        return true;
    return onSegment(c, a, b) || onSegment(d, a, b) || onSegment(a, c, d) || onSegment(b, c, d);
}

// Whether q lies strictly inside the angle turning counter-clockwise from
// the direction o->from to o->to (less than a half turn or more).
inline bool insideAngle(const CapGridPoint& o, const CapGridPoint& from, const CapGridPoint& to, const CapGridPoint& q)
{
    const int turn = orient(o, from, to);
    const int afterFrom = orient(o, from, q), beforeTo = orient(o, q, to);
    if (turn > 0)
        return afterFrom > 0 && beforeTo > 0;
    if (turn < 0)
        return afterFrom > 0 || beforeTo > 0;
    // A straight angle holds the half plane on the left; a spike holds
    // nothing.
    const Wide along = Wide(from.x - o.x) * Wide(to.x - o.x) + Wide(from.y - o.y) * Wide(to.y - o.y);
    return along < 0 && afterFrom > 0;
}

} // namespace CapGrid
