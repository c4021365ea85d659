#include "geometry/TriangleCrossings.h"

#include <algorithm>
#include <cmath>

namespace {

// Six times the signed volume of the tetrahedron abcd, from the determinant
// in doubles: the float corners' differences are exact there, so the sign is
// right but for points within rounding of the plane abc.
double volume6(const QVector3D& a, const QVector3D& b, const QVector3D& c, const QVector3D& d)
{
    const double ax = double(a.x()) - d.x(), ay = double(a.y()) - d.y(), az = double(a.z()) - d.z();
    const double bx = double(b.x()) - d.x(), by = double(b.y()) - d.y(), bz = double(b.z()) - d.z();
    const double cx = double(c.x()) - d.x(), cy = double(c.y()) - d.y(), cz = double(c.z()) - d.z();
    return ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx);
}

// The segment pq passes through the inside of triangle t: its ends
// strictly on either side of t's plane, and pq strictly on the same side of
// each of t's edges.
bool pierces(const QVector3D& p, const QVector3D& q, const QVector3D* t)
{
    const double vp = volume6(t[0], t[1], t[2], p), vq = volume6(t[0], t[1], t[2], q);
    if (vp == 0 || vq == 0 || (vp > 0) == (vq > 0))
        return false;
    bool positive = false;
    for (int k = 0; k < 3; ++k) {
        const double v = volume6(p, q, t[k], t[(k + 1) % 3]);
        if (v == 0 || (k > 0 && (v > 0) != positive))
            return false;
        positive = v > 0;
    }
    return true;
}

// Whether all three corners of t lie strictly on one side of the plane of p.
bool whollyOnOneSide(const QVector3D* t, const QVector3D* p)
{
    const double v0 = volume6(p[0], p[1], p[2], t[0]);
    if (v0 == 0)
        return false;
    for (int k = 1; k < 3; ++k) {
        const double v = volume6(p[0], p[1], p[2], t[k]);
        if (v == 0 || (v > 0) != (v0 > 0))
            return false;
    }
    return true;
}

bool boxesApart(const QVector3D* a, const QVector3D* b)
{
    for (int axis = 0; axis < 3; ++axis)
        if (std::max({a[0][axis], a[1][axis], a[2][axis]}) < std::min({b[0][axis], b[1][axis], b[2][axis]})
            || std::max({b[0][axis], b[1][axis], b[2][axis]}) < std::min({a[0][axis], a[1][axis], a[2][axis]}))
            return true;
    return false;
}

} // namespace

bool TriangleCrossings::cross(const QVector3D* a, const QVector3D* b)
{
    // Most pairs a cell holds are told apart by their boxes or planes.
    if (boxesApart(a, b) || whollyOnOneSide(a, b) || whollyOnOneSide(b, a))
        return false;
    // Two triangles that meet off a common plane meet along a segment whose
    // ends lie on edges of one or the other.
    for (int k = 0; k < 3; ++k)
        if (pierces(a[k], a[(k + 1) % 3], b) || pierces(b[k], b[(k + 1) % 3], a))
            return true;
    return false;
}

TriangleCrossings::TriangleCrossings(const std::vector<QVector3D>& vertices) : vertices_(vertices) {}

void TriangleCrossings::reset(const std::vector<Triangle>& triangles)
{
    triangles_ = triangles;
    grid_.clear();
    seen_.assign(triangles_.size(), 0u);
    question_ = 0;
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
    for (size_t i = 0; i < triangles_.size(); ++i)
        insert_(int(i));
}

void TriangleCrossings::add(const Triangle& t)
{
    if (triangles_.empty()) {
        reset({t});
        return;
    }
    triangles_.push_back(t);
    seen_.push_back(0u);
    insert_(int(triangles_.size() - 1));
}

void TriangleCrossings::insert_(int index)
{
    const std::array<QVector3D, 3> points = pointsOf(triangles_[size_t(index)]);
    Cell from, to;
    cellRange_(points.data(), from, to);
    for (int x = from[0]; x <= to[0]; ++x)
        for (int y = from[1]; y <= to[1]; ++y)
            for (int z = from[2]; z <= to[2]; ++z)
                grid_[keyOf_(x, y, z)].push_back(index);
}

TriangleCrossings::Cell TriangleCrossings::cellOf_(const QVector3D& p) const
{
    Cell c;
    for (int axis = 0; axis < 3; ++axis)
        c[size_t(axis)] = int(std::floor((p[axis] - origin_[axis]) / cell_));
    return c;
}

void TriangleCrossings::cellRange_(const QVector3D* points, Cell& from, Cell& to) const
{
    from = to = cellOf_(points[0]);
    for (int k = 1; k < 3; ++k) {
        const Cell c = cellOf_(points[k]);
        for (size_t axis = 0; axis < 3; ++axis) {
            from[axis] = std::min(from[axis], c[axis]);
            to[axis] = std::max(to[axis], c[axis]);
        }
    }
}

long long TriangleCrossings::keyOf_(int x, int y, int z)
{
    // 21 bits an axis, offset so that cells just below the origin fit.
    const long long mask = (1LL << 21) - 1;
    return ((static_cast<long long>(x + (1 << 20)) & mask) << 42) | ((static_cast<long long>(y + (1 << 20)) & mask) << 21)
           | (static_cast<long long>(z + (1 << 20)) & mask);
}
