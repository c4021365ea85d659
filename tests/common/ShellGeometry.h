#pragma once

// Geometric checks of closed shells for tests: whether triangles of two
// surfaces (or of one) pass through each other, whether a point lies inside
// a closed surface, and how far a point is from a surface. Triangles are
// three corners each; a uniform grid keeps every check near linear.

#include <QVector3D>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace ShellGeometry {

using TriangleList = std::vector<QVector3D>;

struct Vec
{
    double x, y, z;
};

inline Vec vec(const QVector3D& p)
{
    return {double(p.x()), double(p.y()), double(p.z())};
}
inline Vec sub(const Vec& a, const Vec& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec cross(const Vec& a, const Vec& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double dot(const Vec& a, const Vec& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline double length(const Vec& a)
{
    return std::sqrt(dot(a, a));
}

// Triangle boxes bucketed in cubes of one size.
class Grid
{
public:
    Grid(const TriangleList& t, double cell) : t_(t), cell_(cell)
    {
        for (size_t i = 0; i + 2 < t.size(); i += 3) {
            int lo[3], hi[3];
            box_(i / 3, lo, hi);
            for (int x = lo[0]; x <= hi[0]; ++x)
                for (int y = lo[1]; y <= hi[1]; ++y)
                    for (int z = lo[2]; z <= hi[2]; ++z)
                        cells_[key_(x, y, z)].push_back(int(i / 3));
        }
        seen_.assign(t.size() / 3, -1);
    }

    // Every triangle whose cells meet the box, each once.
    template <typename Visit>
    void near(const Vec& lo, const Vec& hi, int stamp, Visit visit)
    {
        const int x0 = cellOf_(lo.x), x1 = cellOf_(hi.x), y0 = cellOf_(lo.y), y1 = cellOf_(hi.y);
        const int z0 = cellOf_(lo.z), z1 = cellOf_(hi.z);
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y)
                for (int z = z0; z <= z1; ++z) {
                    const auto it = cells_.find(key_(x, y, z));
                    if (it == cells_.end())
                        continue;
                    for (int j : it->second)
                        if (seen_[size_t(j)] != stamp) {
                            seen_[size_t(j)] = stamp;
                            visit(j);
                        }
                }
    }

private:
    int cellOf_(double v) const { return int(std::floor(v / cell_)); }
    static long long key_(int x, int y, int z)
    {
        return (long long)(x & 0x1fffff) << 42 | (long long)(y & 0x1fffff) << 21 | (long long)(z & 0x1fffff);
    }
    void box_(size_t k, int* lo, int* hi) const
    {
        for (int a = 0; a < 3; ++a) {
            float l = FLT_MAX, h = -FLT_MAX;
            for (size_t c = 0; c < 3; ++c) {
                l = std::min(l, t_[3 * k + c][a]);
                h = std::max(h, t_[3 * k + c][a]);
            }
            lo[a] = cellOf_(double(l));
            hi[a] = cellOf_(double(h));
        }
    }
    const TriangleList& t_;
    double cell_;
    std::unordered_map<long long, std::vector<int>> cells_;
    std::vector<int> seen_;
};

// Whether the segment passes through the triangle's inside, both ends
// clearly off its plane and the crossing clearly inside its edges: a touch
// or a shared corner is no crossing.
inline bool segmentPiercesTriangle(const Vec& p, const Vec& q, const Vec& a, const Vec& b, const Vec& c)
{
    const Vec n = cross(sub(b, a), sub(c, a));
    const double nl = length(n);
    if (!(nl > 0))
        return false;
    const double dp = dot(n, sub(p, a)) / nl, dq = dot(n, sub(q, a)) / nl;
    const double offPlane = 1e-6;
    if (!((dp > offPlane && dq < -offPlane) || (dp < -offPlane && dq > offPlane)))
        return false;
    const double s = dp / (dp - dq);
    const Vec x{p.x + (q.x - p.x) * s, p.y + (q.y - p.y) * s, p.z + (q.z - p.z) * s};
    const Vec corners[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
        const Vec& u = corners[k];
        const Vec& v = corners[(k + 1) % 3];
        const Vec e = sub(v, u);
        const double el = length(e);
        // Signed distance of the crossing from the edge, in the plane.
        const double side = dot(cross(e, sub(x, u)), n) / (nl * el);
        if (!(side > 1e-6))
            return false;
    }
    return true;
}

inline bool trianglesCross(const TriangleList& t, size_t i, const TriangleList& u, size_t j)
{
    const Vec a[3] = {vec(t[3 * i]), vec(t[3 * i + 1]), vec(t[3 * i + 2])};
    const Vec b[3] = {vec(u[3 * j]), vec(u[3 * j + 1]), vec(u[3 * j + 2])};
    // Two triangles that meet off a common plane meet along a segment whose
    // ends lie on edges of one or the other.
    for (int k = 0; k < 3; ++k) {
        if (segmentPiercesTriangle(a[k], a[(k + 1) % 3], b[0], b[1], b[2]))
            return true;
        if (segmentPiercesTriangle(b[k], b[(k + 1) % 3], a[0], a[1], a[2]))
            return true;
    }
    return false;
}

inline double cellFor(const TriangleList& t)
{
    double sum = 0;
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        sum += double((t[i + 1] - t[i]).length() + (t[i + 2] - t[i + 1]).length() + (t[i] - t[i + 2]).length());
    const double mean = t.empty() ? 1.0 : sum / double(t.size());
    return std::max(mean * 2.0, 1e-3);
}

inline void boxOf(const TriangleList& t, size_t i, Vec& lo, Vec& hi)
{
    lo = {DBL_MAX, DBL_MAX, DBL_MAX};
    hi = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
    for (size_t c = 0; c < 3; ++c) {
        const Vec p = vec(t[3 * i + c]);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
}

// How many triangles of a pass through one of b.
inline int crossingsBetween(const TriangleList& a, const TriangleList& b)
{
    Grid grid(b, cellFor(b));
    int count = 0;
    for (size_t i = 0; 3 * i + 2 < a.size(); ++i) {
        Vec lo, hi;
        boxOf(a, i, lo, hi);
        bool crossed = false;
        grid.near(lo, hi, int(i), [&](int j) { crossed = crossed || trianglesCross(a, i, b, size_t(j)); });
        count += crossed ? 1 : 0;
    }
    return count;
}

// How many triangles pass through another of the same list that shares no
// corner with them.
inline int selfCrossings(const TriangleList& t)
{
    Grid grid(t, cellFor(t));
    int count = 0;
    for (size_t i = 0; 3 * i + 2 < t.size(); ++i) {
        Vec lo, hi;
        boxOf(t, i, lo, hi);
        bool crossed = false;
        grid.near(lo, hi, int(i), [&](int j) {
            if (crossed || size_t(j) == i)
                return;
            for (size_t c = 0; c < 3; ++c)
                for (size_t d = 0; d < 3; ++d)
                    if (t[3 * i + c] == t[3 * size_t(j) + d])
                        return;
            crossed = trianglesCross(t, i, t, size_t(j));
        });
        count += crossed ? 1 : 0;
    }
    return count;
}

// The closest point of a triangle to p (Ericson's regions).
inline double distanceToTriangle(const Vec& p, const Vec& a, const Vec& b, const Vec& c)
{
    const Vec ab = sub(b, a), ac = sub(c, a), ap = sub(p, a);
    const double d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return length(ap);
    const Vec bp = sub(p, b);
    const double d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return length(bp);
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) {
        const double v = d1 / (d1 - d3);
        return length(sub(p, {a.x + ab.x * v, a.y + ab.y * v, a.z + ab.z * v}));
    }
    const Vec cp = sub(p, c);
    const double d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return length(cp);
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) {
        const double w = d2 / (d2 - d6);
        return length(sub(p, {a.x + ac.x * w, a.y + ac.y * w, a.z + ac.z * w}));
    }
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
        const double w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        return length(sub(p, {b.x + (c.x - b.x) * w, b.y + (c.y - b.y) * w, b.z + (c.z - b.z) * w}));
    }
    const double denom = 1.0 / (va + vb + vc);
    const double v = vb * denom, w = vc * denom;
    return length(sub(p, {a.x + ab.x * v + ac.x * w, a.y + ab.y * v + ac.y * w, a.z + ab.z * v + ac.z * w}));
}

// Distances from each point to the surface, capped at reach.
class Distances
{
public:
    Distances(const TriangleList& surface, double reach) : t_(surface), reach_(reach), grid_(surface, reach) {}

    double to(const QVector3D& point)
    {
        const Vec p = vec(point);
        double best = reach_;
        grid_.near({p.x - reach_, p.y - reach_, p.z - reach_}, {p.x + reach_, p.y + reach_, p.z + reach_}, ++stamp_,
                   [&](int j) {
                       const size_t k = size_t(j) * 3;
                       best = std::min(best, distanceToTriangle(p, vec(t_[k]), vec(t_[k + 1]), vec(t_[k + 2])));
                   });
        return best;
    }

private:
    const TriangleList& t_;
    double reach_;
    Grid grid_;
    int stamp_ = 0;
};

// Whether the point lies inside the closed surface: rays near the three
// axes, each leaning off the planes a mesh may be made in (a sphere's
// meridians, a grid's rows), cross its triangles an odd number of times. A ray through an edge or a corner
// can miscount; the majority of the three cannot, but for a point next to
// the surface.
inline bool inside(const TriangleList& surface, const QVector3D& point)
{
    const Vec p = vec(point);
    const Vec directions[3] = {{0.0131, 0.0073, 1.0}, {1.0, 0.0117, -0.0089}, {-0.0061, 1.0, 0.0167}};
    int odd = 0;
    for (const Vec& d : directions) {
        const Vec far{p.x + d.x * 1e4, p.y + d.y * 1e4, p.z + d.z * 1e4};
        int crossings = 0;
        for (size_t i = 0; i + 2 < surface.size(); i += 3)
            crossings += segmentPiercesTriangle(p, far, vec(surface[i]), vec(surface[i + 1]), vec(surface[i + 2])) ? 1 : 0;
        odd += crossings % 2;
    }
    return odd >= 2;
}

} // namespace ShellGeometry
