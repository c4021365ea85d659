// Classes of the triangles that the spreading along the seams did not reach.
#include "geometry/TrisBoolOp.h"

#include <QVector3D>

#include <algorithm>
#include <cmath>

#include "core/MeshIterator.h"
#include "geometry/TrisBoolOpSteps.h"
#include "geometry/TrisBoolOpEdge.h"
#include "geometry/TrisBoolOpRayShadows.h"
#include "geometry/TrisBoolOpTri.h"

namespace {

// No axis and no diagonal of a grid: a ray this way meets a corner or a side
// of a triangle only by a rare chance.
const Vec3d rayDirection{0.2718281828, 0.5772156649, 0.7700817665};

Vec3d toVec3d(const QVector3D& p)
{
    return Vec3d{double(p.x()), double(p.y()), double(p.z())};
}

// The ray from `origin` meets the triangle ahead of it.
bool rayMeets(const Vec3d& origin, const Vec3d* c)
{
    const Vec3d e1 = c[1] - c[0], e2 = c[2] - c[0];
    const Vec3d p = Vec3d::cross(rayDirection, e2);
    const double det = Vec3d::dot(e1, p);
    if (det == 0.0)
        return false;
    const Vec3d s = origin - c[0];
    const double u = Vec3d::dot(s, p) / det;
    if (u < 0.0 || u > 1.0)
        return false;
    const Vec3d q = Vec3d::cross(s, e1);
    const double v = Vec3d::dot(rayDirection, q) / det;
    if (v < 0.0 || u + v > 1.0)
        return false;
    return Vec3d::dot(e2, q) / det > 0.0;
}

double squaredLength(const Vec3d& v)
{
    return Vec3d::dot(v, v);
}

double squaredDistanceToSegment(const Vec3d& p, const Vec3d& a, const Vec3d& b)
{
    const Vec3d ab = b - a;
    const double length = squaredLength(ab);
    const double t = length > 0.0 ? std::clamp(Vec3d::dot(p - a, ab) / length, 0.0, 1.0) : 0.0;
    return squaredLength(p - (a + ab * t));
}

// Squared distance from p to the nearest point of the triangle.
double squaredDistanceToTriangle(const Vec3d& p, const Vec3d* c)
{
    const Vec3d n = Vec3d::cross(c[1] - c[0], c[2] - c[0]);
    const double area = squaredLength(n);
    if (area > 0.0) {
        bool within = true;
        for (int k = 0; k < 3; ++k)
            within &= Vec3d::dot(Vec3d::cross(c[(k + 1) % 3] - c[k], p - c[k]), n) >= 0.0;
        if (within) {
            const double height = Vec3d::dot(p - c[0], n);
            return height * height / area;
        }
    }
    return std::min({squaredDistanceToSegment(p, c[0], c[1]), squaredDistanceToSegment(p, c[1], c[2]),
                     squaredDistanceToSegment(p, c[2], c[0])});
}

} // namespace

void TrisBoolOp::classifyUnreached_()
{
    // The triangles that can start a part are few, and found on the threads.
    const auto unreached = [this](size_t t) {
        const TrisBoolOpTri& tri = *triangles_[t];
        return tri.classValue == Unclassified && (tri.mask == MeshA || tri.mask == MeshB);
    };
    const std::vector<size_t> seeds = TrisBoolOpSteps::itemsInOrder(triangles_.size(), unreached);
    std::vector<char> done(seeds.empty() ? 0 : triangles_.size(), 0);
    for (size_t seed : seeds) {
        const TrisBoolOpTri& first = *triangles_[seed];
        if (done[seed] || first.classValue != Unclassified)
            continue;
        // The unreached triangles joined to this one along edges of its mesh
        // alone: where the other mesh meets it, the classes may change.
        std::vector<int> component{int(seed)};
        done[seed] = 1;
        for (size_t i = 0; i < component.size(); ++i) {
            const TrisBoolOpTri& tri = *triangles_[size_t(component[i])];
            for (int k = 0; k < 3; ++k) {
                const TrisBoolOpEdge& edge = *edges_[size_t(edgeIndex(tri.v[k], tri.v[(k + 1) % 3]))];
                if (edge.mask != tri.mask)
                    continue;
                for (int32_t t : edge.triangles) {
                    const TrisBoolOpTri& next = *triangles_[size_t(t)];
                    if (!done[size_t(t)] && next.mask == tri.mask && next.classValue == Unclassified) {
                        done[size_t(t)] = 1;
                        component.push_back(t);
                    }
                }
            }
        }
        Vec3d centre;
        for (int v : first.v)
            centre = centre + exactPosition_(v) / scale;
        const uint8_t value = insideOther_(centre / 3.0, first.mask) ? Inside : Outside;
        for (int t : component)
            triangles_[size_t(t)]->classValue = value;
    }
}

std::vector<TrisBoolOp::WindingSample> TrisBoolOp::windingsOfOther_(const std::vector<Vec3d>& points,
                                                                     uint8_t mesh) const
{
    // Rounding moves a corner this far at most, and every point of a
    // triangle with it: farther off, the grid's surface winds about a point
    // as the model's does.
    const double rounding = std::sqrt(3.0) / 2.0 / scale;
    std::vector<WindingSample> samples(points.size());
    const TrisBoolOpRayShadows shadows(points, rayDirection);
    ElementMesh* other = mesh == MeshA ? meshB_ : meshA_;
    const Vec3d offset = toVec3d(mesh == MeshA ? offsetB_ : offsetA_);
    MeshIterator it(other);
    QVector3D v[3];
    while (it.nextLiveTriangle(v)) {
        const Vec3d c[3] = {toVec3d(v[0]) + offset, toVec3d(v[1]) + offset, toVec3d(v[2]) + offset};
        const Vec3d n = Vec3d::cross(c[1] - c[0], c[2] - c[0]);
        const double area = squaredLength(n);
        shadows.forPointsNear(c, rounding, [&](size_t i) {
            WindingSample& sample = samples[i];
            if (rayMeets(points[i], c))
                sample.winding += Vec3d::dot(rayDirection, n) > 0.0 ? 1 : -1;
            const double height = Vec3d::dot(points[i] - c[0], n);
            if (sample.clear && height * height <= rounding * rounding * area &&
                squaredDistanceToTriangle(points[i], c) <= rounding * rounding)
                sample.clear = false;
        });
    }
    return samples;
}

bool TrisBoolOp::insideOther_(const Vec3d& point, uint8_t mesh) const
{
    ElementMesh* other = mesh == MeshA ? meshB_ : meshA_;
    const Vec3d offset = toVec3d(mesh == MeshA ? offsetB_ : offsetA_);
    MeshIterator it(other);
    QVector3D v[3];
    bool inside = false;
    while (it.nextLiveTriangle(v)) {
        const Vec3d c[3] = {toVec3d(v[0]) + offset, toVec3d(v[1]) + offset, toVec3d(v[2]) + offset};
        inside ^= rayMeets(point, c);
    }
    return inside;
}
