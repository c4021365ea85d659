#include "tools/AutoModelRepairCrossings.h"

#include <algorithm>
#include <cmath>

namespace {

// The side of plane abc that d lies on, from the determinant in doubles:
// the float corners' differences are exact there, so the sign is right but
// for points within rounding of the plane.
int orientation(const QVector3D& a, const QVector3D& b, const QVector3D& c, const QVector3D& d)
{
    const double ax = double(a.x()) - d.x(), ay = double(a.y()) - d.y(), az = double(a.z()) - d.z();
    const double bx = double(b.x()) - d.x(), by = double(b.y()) - d.y(), bz = double(b.z()) - d.z();
    const double cx = double(c.x()) - d.x(), cy = double(c.y()) - d.y(), cz = double(c.z()) - d.z();
    const double det = ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx);
    return (det > 0) - (det < 0);
}

// The segment pq passes through the inside of triangle t, its ends strictly
// on either side of t's plane. Touching is not passing through: a patch
// meets the rim it closes at its corners.
bool pierces(const QVector3D& p, const QVector3D& q, const QVector3D* t)
{
    const int sp = orientation(t[0], t[1], t[2], p), sq = orientation(t[0], t[1], t[2], q);
    if (sp == 0 || sq == 0 || sp == sq)
        return false;
    const int s0 = orientation(p, q, t[0], t[1]);
    return s0 != 0 && s0 == orientation(p, q, t[1], t[2]) && s0 == orientation(p, q, t[2], t[0]);
}

// Whether all three corners of t lie strictly on one side of the plane of p.
bool whollyOnOneSide(const QVector3D* t, const QVector3D* p)
{
    const int s0 = orientation(p[0], p[1], p[2], t[0]);
    return s0 != 0 && s0 == orientation(p[0], p[1], p[2], t[1]) && s0 == orientation(p[0], p[1], p[2], t[2]);
}

bool boxesApart(const QVector3D* a, const QVector3D* b)
{
    for (int axis = 0; axis < 3; ++axis)
        if (std::max({a[0][axis], a[1][axis], a[2][axis]}) < std::min({b[0][axis], b[1][axis], b[2][axis]})
            || std::max({b[0][axis], b[1][axis], b[2][axis]}) < std::min({a[0][axis], a[1][axis], a[2][axis]}))
            return true;
    return false;
}

bool trianglesCross(const QVector3D* a, const QVector3D* b)
{
    // Most pairs a cell holds are told apart by their boxes or planes.
    if (boxesApart(a, b) || whollyOnOneSide(a, b) || whollyOnOneSide(b, a))
        return false;
    for (int k = 0; k < 3; ++k)
        if (pierces(a[k], a[(k + 1) % 3], b) || pierces(b[k], b[(k + 1) % 3], a))
            return true;
    return false;
}

} // namespace

AutoModelRepairCrossings::AutoModelRepairCrossings(const std::vector<QVector3D>& vertices,
                                                   const std::vector<Triangle>& triangles)
    : vertices_(vertices), triangles_(triangles), seen_(triangles.size(), 0)
{
    if (triangles_.empty())
        return;
    QVector3D lo = vertices_[size_t(triangles_[0][0])];
    double edges = 0.0;
    for (const Triangle& t : triangles_)
        for (int k = 0; k < 3; ++k) {
            const QVector3D& p = vertices_[size_t(t[size_t(k)])];
            for (int axis = 0; axis < 3; ++axis)
                lo[axis] = std::min(lo[axis], p[axis]);
            edges += double((p - vertices_[size_t(t[size_t((k + 1) % 3)])]).length());
        }
    origin_ = lo;
    // About two edges a cell: a triangle falls in few cells, a cell holds few.
    cell_ = std::max(float(2.0 * edges / double(3 * triangles_.size())), 1e-6f);
    for (size_t i = 0; i < triangles_.size(); ++i) {
        Cell from = cellOf_(vertices_[size_t(triangles_[i][0])]), to = from;
        for (int k = 1; k < 3; ++k) {
            const Cell c = cellOf_(vertices_[size_t(triangles_[i][size_t(k)])]);
            for (size_t axis = 0; axis < 3; ++axis) {
                from[axis] = std::min(from[axis], c[axis]);
                to[axis] = std::max(to[axis], c[axis]);
            }
        }
        for (int x = from[0]; x <= to[0]; ++x)
            for (int y = from[1]; y <= to[1]; ++y)
                for (int z = from[2]; z <= to[2]; ++z)
                    grid_[keyOf_({x, y, z})].push_back(int(i));
    }
}

AutoModelRepairCrossings::Cell AutoModelRepairCrossings::cellOf_(const QVector3D& p) const
{
    Cell c;
    for (int axis = 0; axis < 3; ++axis)
        c[size_t(axis)] = int(std::floor((p[axis] - origin_[axis]) / cell_));
    return c;
}

long long AutoModelRepairCrossings::keyOf_(const Cell& c)
{
    // 21 bits an axis, offset so that cells just below the origin fit.
    const long long mask = (1LL << 21) - 1;
    return ((static_cast<long long>(c[0] + (1 << 20)) & mask) << 42)
           | ((static_cast<long long>(c[1] + (1 << 20)) & mask) << 21)
           | (static_cast<long long>(c[2] + (1 << 20)) & mask);
}

template <typename Visit>
bool AutoModelRepairCrossings::forEachCrossed_(const std::array<QVector3D, 3>& points, const Triangle& corners,
                                               Visit visit) const
{
    if (grid_.empty())
        return false;
    if (++question_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0u);
        question_ = 1;
    }
    Cell from = cellOf_(points[0]), to = from;
    for (int k = 1; k < 3; ++k) {
        const Cell c = cellOf_(points[size_t(k)]);
        for (size_t axis = 0; axis < 3; ++axis) {
            from[axis] = std::min(from[axis], c[axis]);
            to[axis] = std::max(to[axis], c[axis]);
        }
    }
    auto sharesCorner = [&corners](const Triangle& t) {
        for (int c : corners)
            if (c >= 0 && (t[0] == c || t[1] == c || t[2] == c))
                return true;
        return false;
    };
    for (int x = from[0]; x <= to[0]; ++x)
        for (int y = from[1]; y <= to[1]; ++y)
            for (int z = from[2]; z <= to[2]; ++z) {
                const auto cell = grid_.find(keyOf_({x, y, z}));
                if (cell == grid_.end())
                    continue;
                for (int i : cell->second) {
                    if (seen_[size_t(i)] == question_)
                        continue;
                    seen_[size_t(i)] = question_;
                    const Triangle& t = triangles_[size_t(i)];
                    if (sharesCorner(t))
                        continue;
                    const QVector3D body[3] = {vertices_[size_t(t[0])], vertices_[size_t(t[1])], vertices_[size_t(t[2])]};
                    if (trianglesCross(points.data(), body) && visit(i))
                        return true;
                }
            }
    return false;
}

bool AutoModelRepairCrossings::crosses(const std::array<QVector3D, 3>& points, const Triangle& corners,
                                       const std::unordered_set<int>* passable) const
{
    return forEachCrossed_(points, corners, [passable](int i) { return !passable || passable->count(i) == 0; });
}

std::vector<int> AutoModelRepairCrossings::crossedBy(int triangle) const
{
    const Triangle& t = triangles_[size_t(triangle)];
    std::vector<int> crossed;
    forEachCrossed_({vertices_[size_t(t[0])], vertices_[size_t(t[1])], vertices_[size_t(t[2])]}, t, [&](int i) {
        crossed.push_back(i);
        return false;
    });
    return crossed;
}
