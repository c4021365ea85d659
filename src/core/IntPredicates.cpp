/*
 * Decides from the signs of cross and dot products whether points, segments and triangles meet,
 * and only then computes where. Corners are subtracted in 32 bits, so coordinates must stay below
 * 2^30 in size. For integer input floating point enters just for the meeting point, which is
 * rounded back to the grid; the QVector2D test works in float. An output point is written only
 * when the function returns true.
 */
#include "core/IntPredicates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/Box2f.h"
#include "core/printerHelper.h"

namespace printerHelper {

namespace {

// A 3D vector of 64-bit components (cross products of 32-bit differences).
struct Wide3
{
    int64_t x = 0, y = 0, z = 0;
    bool isZero() const { return x == 0 && y == 0 && z == 0; }
    double length() const
    {
        // Double before squaring, since the squares could exceed 64 bits; the result is rounded
        // and serves only for ratios.
        return std::sqrt(double(x) * double(x) + double(y) * double(y) + double(z) * double(z));
    }
};

Vec3i sub(const Vec3i& a, const Vec3i& b)
{
    return Vec3i(a.x - b.x, a.y - b.y, a.z - b.z);
}

Vec2i sub(const Vec2i& a, const Vec2i& b)
{
    return Vec2i(a.x - b.x, a.y - b.y);
}

Wide3 cross(const Vec3i& a, const Vec3i& b)
{
    Wide3 c;
    crossProductInt3(a, b, c.x, c.y, c.z);
    return c;
}

// Products of 64-bit cross products can exceed 64 bits: summed in 128.
__int128 dot(const Wide3& a, const Wide3& b)
{
    return __int128(a.x) * b.x + __int128(a.y) * b.y + __int128(a.z) * b.z;
}

__int128 dot(const Wide3& a, const Vec3i& b)
{
    return __int128(a.x) * b.x + __int128(a.y) * b.y + __int128(a.z) * b.z;
}

int32_t roundHalfAway(double v)
{
    return int32_t(v > 0.0 ? v + 0.5 : v - 0.5);
}

bool inRange(int32_t v, int32_t a, int32_t b)
{
    return std::min(a, b) <= v && v <= std::max(a, b);
}

bool rangesOverlap(int32_t a0, int32_t a1, int32_t b0, int32_t b1)
{
    return std::max(std::min(a0, a1), std::min(b0, b1)) <= std::min(std::max(a0, a1), std::max(b0, b1));
}

bool boxesOverlap3(const Vec3i& P, const Vec3i& Q, const Vec3i& R, const Vec3i& S)
{
    return rangesOverlap(P.x, Q.x, R.x, S.x) && rangesOverlap(P.y, Q.y, R.y, S.y) &&
           rangesOverlap(P.z, Q.z, R.z, S.z);
}

// Strictly on the same side: both strictly positive or both strictly negative.
template <typename T>
bool strictlySameSide(T a, T b)
{
    return (a > 0 && b > 0) || (a < 0 && b < 0);
}

Vec3i pointAlong(const Vec3i& P, const Vec3i& d, double f)
{
    return Vec3i(roundHalfAway(P.x + d.x * f), roundHalfAway(P.y + d.y * f),
                 roundHalfAway(P.z + d.z * f));
}

} // namespace

bool pointInSegmentRectInt(const Vec2i& p, const Vec2i& a, const Vec2i& b, bool ordered)
{
    if (ordered)
        return a.x <= p.x && p.x <= b.x && a.y <= p.y && p.y <= b.y;
    return inRange(p.x, a.x, b.x) && inRange(p.y, a.y, b.y);
}

bool pointOnSegmentInt3(const Vec3i& p, const Vec3i& a, const Vec3i& b, bool boxTest)
{
    // The product is zero when p lies on the line, and for every p when a equals b; the box test
    // then narrows the match to that one point.
    if (!cross(sub(p, a), sub(p, b)).isZero())
        return false;
    return !boxTest || (inRange(p.x, a.x, b.x) && inRange(p.y, a.y, b.y) && inRange(p.z, a.z, b.z));
}

bool pointInsideSegmentInt3(const Vec3i& p, const Vec3i& a, const Vec3i& b, bool boxTest)
{
    return p != a && p != b && pointOnSegmentInt3(p, a, b, boxTest);
}

bool pointInTriangleInt3(const Vec3i& p, const Vec3i* t, const Vec3i& normal, bool boxTest)
{
    if (boxTest) {
        const auto lo = [&](int32_t Vec3i::*c) { return std::min({t[0].*c, t[1].*c, t[2].*c}); };
        const auto hi = [&](int32_t Vec3i::*c) { return std::max({t[0].*c, t[1].*c, t[2].*c}); };
        if (p.x < lo(&Vec3i::x) || p.x > hi(&Vec3i::x) || p.y < lo(&Vec3i::y) ||
            p.y > hi(&Vec3i::y) || p.z < lo(&Vec3i::z) || p.z > hi(&Vec3i::z))
            return false;
    }
    for (int i = 0; i < 3; ++i) {
        const Wide3 c = cross(sub(t[i], p), sub(t[(i + 1) % 3], p));
        // A non-zero triple product puts p off the triangle's plane. Its value is the same for
        // each edge, so one check is enough.
        if (i == 0 && dot(c, sub(t[2], p)) != 0)
            return false;
        // On the line of an edge the product vanishes; inside, all three products point along
        // normal. For corners (0,0,0), (4,0,0), (0,4,0) and p (1,1,0) their z values are 4, 8 and
        // 4.
        if (c.isZero())
            return false;
        if (dot(c, normal) < 0)
            return false;
    }
    return true;
}

bool segmentsIntersectInt(const Vec2i& P, const Vec2i& Q, const Vec2i& R, const Vec2i& S,
                          bool boxTest)
{
    if (boxTest && !(rangesOverlap(P.x, Q.x, R.x, S.x) && rangesOverlap(P.y, Q.y, R.y, S.y)))
        return false;
    // The segments are apart when both ends of one lie strictly on one side of the other's line.
    // If all four points share a line every product is zero, and only the box test can tell
    // separate segments apart.
    const Vec2i d1 = sub(Q, P);
    if (strictlySameSide(cross2Int(d1, sub(R, P)), cross2Int(d1, sub(S, P))))
        return false;
    const Vec2i d2 = sub(S, R);
    return !strictlySameSide(cross2Int(d2, sub(P, R)), cross2Int(d2, sub(Q, R)));
}

bool intersectSegmentsInt(const Vec2i& P, const Vec2i& Q, const Vec2i& R, const Vec2i& S,
                          Vec2i& x, bool boxTest)
{
    if (!segmentsIntersectInt(P, Q, R, S, boxTest))
        return false;
    const Vec2i d1 = sub(Q, P);
    const Vec2i d2 = sub(S, R);
    const int64_t cP = cross2Int(d2, sub(P, R));
    const int64_t cQ = cross2Int(d2, sub(Q, R));
    // Where the lines are not parallel, an end on the other line is the meeting point itself and
    // is returned without rounding.
    if (cross2Int(d1, sub(R, P)) == 0) {
        x = R;
    } else if (cross2Int(d1, sub(S, P)) == 0) {
        x = S;
    } else if (cP == 0) {
        x = P;
    } else if (cQ == 0) {
        x = Q;
    } else {
        // cP and cQ have opposite signs here, so the divisor is not zero. For (0,0)-(4,4) and
        // (0,3)-(3,0) f is 9 / 24 = 0.375, and 1.5 rounds to the point (2, 2).
        const double f = double(cP) / double(cP - cQ);
        x = Vec2i(roundHalfAway(P.x + d1.x * f), roundHalfAway(P.y + d1.y * f));
    }
    return true;
}

bool segmentsIntersect2f(const QVector2D& P, const QVector2D& Q, const QVector2D& R,
                         const QVector2D& S, bool boxTest)
{
    if (boxTest) {
        Box2f first, second;
        first.setFromPnt(P).extend(Q);
        second.setFromPnt(R).extend(S);
        if (!first.intersects(second))
            return false;
    }
    const QVector2D d1 = Q - P;
    if (strictlySameSide(cross2f(d1, R - P), cross2f(d1, S - P)))
        return false;
    const QVector2D d2 = S - R;
    return !strictlySameSide(cross2f(d2, P - R), cross2f(d2, Q - R));
}

bool intersectSegmentsInt3(const Vec3i& P, const Vec3i& Q, const Vec3i& R, const Vec3i& S,
                           Vec3i& x, bool boxTest)
{
    if (boxTest && !boxesOverlap3(P, Q, R, S))
        return false;
    const Vec3i d1 = sub(Q, P);
    // Zero means the four points share a plane. The cross products below are then parallel, so the
    // sign of their dot product shows whether two ends lie on the same side.
    if (dot(cross(sub(R, P), d1), sub(S, P)) != 0)
        return false;
    const Vec3i d2 = sub(S, R);
    if (dot(cross(d1, sub(R, P)), cross(d1, sub(S, P))) > 0)
        return false;
    if (dot(cross(d2, sub(P, R)), cross(d2, sub(Q, R))) > 0)
        return false;
    // The lengths of a and b are in proportion to the distances of P and Q from the line RS:
    // distances 1 and 3 give the fraction 0.25.
    const Wide3 a = cross(sub(P, R), d2);
    const Wide3 b = cross(d2, sub(Q, R));
    if (cross(sub(R, P), d1).isZero())
        x = R;
    else if (cross(d1, sub(S, P)).isZero())
        x = S;
    else if (a.isZero())
        x = P;
    else if (b.isZero())
        x = Q;
    else
        x = pointAlong(P, d1, a.length() / (a.length() + b.length()));
    return true;
}

bool segmentTriangleIntersectionInt(const Vec3i& P, const Vec3i& Q, const Vec3i* t,
                                    const Vec3i& normal, Vec3i& x, bool boxTest)
{
    if (boxTest) {
        const Vec3i lo(std::min({t[0].x, t[1].x, t[2].x}), std::min({t[0].y, t[1].y, t[2].y}),
                       std::min({t[0].z, t[1].z, t[2].z}));
        const Vec3i hi(std::max({t[0].x, t[1].x, t[2].x}), std::max({t[0].y, t[1].y, t[2].y}),
                       std::max({t[0].z, t[1].z, t[2].z}));
        if (!boxesOverlap3(P, Q, lo, hi))
            return false;
    }
    // An end in the plane counts as behind it, so a segment touching the plane from the front goes
    // on, while one touching from behind or lying in the plane is refused.
    if ((dot3Int(normal, sub(Q, t[0])) <= 0) == (dot3Int(normal, sub(P, t[0])) <= 0))
        return false;
    const Vec3i d = sub(Q, P);
    // The plane through PQ and one corner must separate the other two corners; when that holds for
    // all three corners, the line passes through the triangle.
    for (int i = 0; i < 3; ++i) {
        const Wide3 c = cross(d, sub(t[i], P));
        const bool before = dot(c, sub(t[(i + 2) % 3], P)) <= 0;
        const bool after = dot(c, sub(t[(i + 1) % 3], P)) <= 0;
        if (before == after)
            return false;
    }
    const double length = std::sqrt(double(normal.x) * normal.x + double(normal.y) * normal.y +
                                    double(normal.z) * normal.z);
    auto along = [&](const Vec3i& v) {
        return (double(v.x) * normal.x + double(v.y) * normal.y + double(v.z) * normal.z) / length;
    };
    // The ends lie on different sides, so d has a part along the normal to divide by.
    x = pointAlong(P, d, along(sub(t[0], P)) / along(d));
    return true;
}

} // namespace printerHelper
