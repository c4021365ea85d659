/*
 * Decides on which side of a plane or an edge integer points lie, by the signs of dot and cross
 * products, and computes where segments cross. Coordinates are widened to 128 bits before they are
 * subtracted, so the yes or no answers involve no rounding. Doubles come in only for scaling input
 * and for the position of a crossing. The functions share no state; a caller passes in the normal
 * that triangleNormal made for the same corners.
 */
#include "geometry/TrisBoolOpMath.h"

#include <algorithm>
#include <cmath>

namespace TrisBoolOpMath {

namespace {

struct Wide3
{
    __int128 x, y, z;
};

Wide3 sub(const Vec3i& a, const Vec3i& b)
{
    // Widened before subtracting: the difference of two 32-bit coordinates can need 33 bits.
    return {__int128(a.x) - b.x, __int128(a.y) - b.y, __int128(a.z) - b.z};
}

Wide3 cross(const Wide3& a, const Wide3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

__int128 dot(const Wide3& a, const Wide3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

__int128 dot(const Wide3& a, const int64_t* n)
{
    return a.x * n[0] + a.y * n[1] + a.z * n[2];
}

int sign(__int128 v)
{
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

int32_t roundHalfAway(double v)
{
    // The cast drops the fraction, so 2.5 becomes 3 and -2.5 becomes -3. The result must fit in 32
    // bits.
    return int32_t(v > 0.0 ? v + 0.5 : v - 0.5);
}

// Sign of the volume spanned by the segment and the edge (a, b).
int orientation(const Vec3i& P, const Vec3i& Q, const Vec3i& a, const Vec3i& b)
{
    return sign(dot(cross(sub(Q, P), sub(a, P)), sub(b, P)));
}

} // namespace

int32_t roundToGrid(float c, double scale)
{
    return roundHalfAway(double(c) * scale);
}

void triangleNormal(const Vec3i& a, const Vec3i& b, const Vec3i& c, int64_t* normal)
{
    const Wide3 n = cross(sub(b, a), sub(c, b));
    // Fits 64 bits as long as coordinate differences stay below 2^31 in magnitude.
    normal[0] = int64_t(n.x);
    normal[1] = int64_t(n.y);
    normal[2] = int64_t(n.z);
}

bool isZero(const int64_t* v)
{
    return v[0] == 0 && v[1] == 0 && v[2] == 0;
}

int dotSign(const Vec3i& d, const int64_t* n)
{
    return sign(dot(Wide3{d.x, d.y, d.z}, n));
}

int dotSign(const int64_t* a, const int64_t* b)
{
    return sign(__int128(a[0]) * b[0] + __int128(a[1]) * b[1] + __int128(a[2]) * b[2]);
}

bool strictlyBetween(const Vec3i& a, const Vec3i& m, const Vec3i& b)
{
    const Wide3 toA = sub(a, m), toB = sub(b, m);
    const Wide3 n = cross(toA, toB);
    // A zero cross product puts the points on one line, a negative dot product puts m between the
    // others. If m equals a or b the dot product is 0, so the ends don't count.
    return n.x == 0 && n.y == 0 && n.z == 0 && dot(toA, toB) < 0;
}

bool pointInTriangle(const Vec3i& p, const Vec3i* t, const int64_t* normal)
{
    if (dot(sub(p, t[0]), normal) != 0)
        return false;
    // Relies on the normal following the corner order. A point on an edge gives 0 and is rejected.
    for (int i = 0; i < 3; ++i)
        if (dot(cross(sub(t[i], p), sub(t[(i + 1) % 3], p)), normal) <= 0)
            return false;
    return true;
}

bool segmentCrossesTriangle(const Vec3i& P, const Vec3i& Q, const Vec3i* t, const int64_t* normal,
                            Vec3i& crossing, Vec3d& exact)
{
    const __int128 sideP = dot(sub(P, t[0]), normal);
    const __int128 sideQ = dot(sub(Q, t[0]), normal);
    // An end lying in the plane is no crossing.
    if (sideP == 0 || sideQ == 0 || (sideP > 0) == (sideQ > 0))
        return false;
    const int first = orientation(P, Q, t[0], t[1]);
    // Equal signs for all three edges, whichever way PQ runs; 0 means its line meets an edge's
    // line.
    if (first == 0 || orientation(P, Q, t[1], t[2]) != first || orientation(P, Q, t[2], t[0]) != first)
        return false;
    // The sides differ in sign, so the divisor is never 0: 3 and -1 give 0.75.
    const double f = double(sideP) / (double(sideP) - double(sideQ));
    exact = Vec3d{P.x + f * (double(Q.x) - P.x), P.y + f * (double(Q.y) - P.y), P.z + f * (double(Q.z) - P.z)};
    crossing = Vec3i(roundHalfAway(exact.x), roundHalfAway(exact.y), roundHalfAway(exact.z));
    return true;
}

Vec3d crossingOnFirst(const Vec3i& P, const Vec3i& Q, const Vec3i& R, const Vec3i& O)
{
    const Vec3d p = Vec3d::fromPoint3i(P);
    const Vec3d d1 = Vec3d::fromPoint3i(Q) - p, d2 = Vec3d::fromPoint3i(O) - Vec3d::fromPoint3i(R);
    const Vec3d n = Vec3d::cross(d1, d2);
    // The lines must not be parallel, or n is zero and so is the divisor.
    const double t = Vec3d::dot(Vec3d::cross(Vec3d::fromPoint3i(R) - p, d2), n) / Vec3d::dot(n, n);
    return p + d1 * t;
}

bool rangesMeet(const Vec3i* a, int countA, const Vec3i* b, int countB)
{
    auto range = [](const Vec3i* p, int count, auto coord, int32_t& lo, int32_t& hi) {
        // Needs at least one point.
        lo = hi = coord(p[0]);
        for (int i = 1; i < count; ++i) {
            lo = std::min(lo, coord(p[i]));
            hi = std::max(hi, coord(p[i]));
        }
    };
    auto meets = [&](auto coord) {
        int32_t alo, ahi, blo, bhi;
        range(a, countA, coord, alo, ahi);
        range(b, countB, coord, blo, bhi);
        // Touching counts: 0 to 5 meets 5 to 9.
        return std::max(alo, blo) <= std::min(ahi, bhi);
    };
    return meets([](const Vec3i& p) { return p.x; }) && meets([](const Vec3i& p) { return p.y; }) &&
           meets([](const Vec3i& p) { return p.z; });
}

} // namespace TrisBoolOpMath
