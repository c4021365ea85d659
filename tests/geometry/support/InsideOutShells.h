#pragma once

// Shells of a mesh wound inside out where nothing holds them: a closed shell
// that faces inward bounds a cavity only inside a shell that faces out.
// Alone it describes everything but what it encloses, which the slicer
// fills and the mesh checks report as misoriented.

#include <QVector3D>

#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <tuple>
#include <vector>

#include "common/ShellGeometry.h"
#include "core/ElementMesh.h"
#include "support/MeshChecks.h"

namespace insideout {

struct Finding
{
    int shells = 0;      // wound inside out, in no outward shell
    double volume = 0.0; // theirs together, negative
};

namespace detail {

using Triangle = std::array<QVector3D, 3>;

using ShellGeometry::cross;
using ShellGeometry::dot;
using ShellGeometry::sub;
using ShellGeometry::Vec;

inline Vec of(const QVector3D& p)
{
    return ShellGeometry::vec(p);
}

// Whether the ray from `from` along `d` passes through the triangle.
inline bool rayCrosses(const Vec& from, const Vec& d, const Triangle& t)
{
    const Vec a = of(t[0]), e1 = sub(of(t[1]), a), e2 = sub(of(t[2]), a);
    const Vec p = cross(d, e2);
    const double det = dot(e1, p);
    if (std::fabs(det) < 1e-300)
        return false;
    const Vec s = sub(from, a);
    const double u = dot(s, p) / det;
    if (u < 0 || u > 1)
        return false;
    const Vec q = cross(s, e1);
    const double v = dot(d, q) / det;
    if (v < 0 || u + v > 1)
        return false;
    return dot(e2, q) / det > 0;
}

inline int root(std::vector<int>& parent, int i)
{
    while (parent[size_t(i)] != i)
        i = parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
    return i;
}

} // namespace detail

// The shells are the mesh's triangles welded by equal coordinates and joined
// across shared edges. Whether an inward shell lies in another is told by
// the crossings of a ray from the middle of one of its triangles with the
// other shells.
inline Finding strayInsideOutShells(ElementMesh& mesh)
{
    using namespace detail;
    std::vector<Triangle> triangles;
    MeshChecks::forEachTriangle(mesh, [&](const QVector3D* c) { triangles.push_back({c[0], c[1], c[2]}); });
    std::map<MeshChecks::Point, int> points;
    std::vector<std::array<int, 3>> corners(triangles.size());
    for (size_t t = 0; t < triangles.size(); ++t)
        for (size_t k = 0; k < 3; ++k)
            corners[t][k] = points.emplace(MeshChecks::pointOf(triangles[t][k]), int(points.size())).first->second;
    std::vector<int> parent(triangles.size());
    std::iota(parent.begin(), parent.end(), 0);
    std::map<std::pair<int, int>, int> firstOnEdge;
    for (size_t t = 0; t < corners.size(); ++t)
        for (size_t k = 0; k < 3; ++k) {
            const int a = corners[t][k], b = corners[t][(k + 1) % 3];
            const auto found = firstOnEdge.emplace(std::make_pair(std::min(a, b), std::max(a, b)), int(t));
            parent[size_t(root(parent, int(t)))] = root(parent, found.first->second);
        }
    // Volumes about a corner of each shell: small shells far from the origin
    // keep their digits.
    std::map<int, double> volumes;
    std::map<int, size_t> firstOf;
    for (size_t t = 0; t < triangles.size(); ++t) {
        const int shell = root(parent, int(t));
        firstOf.emplace(shell, t);
        const Vec o = of(triangles[firstOf[shell]][0]);
        const Vec a = sub(of(triangles[t][0]), o), b = sub(of(triangles[t][1]), o), c = sub(of(triangles[t][2]), o);
        volumes[shell] += dot(a, cross(b, c)) / 6.0;
    }
    Finding found;
    const Vec direction{0.5773, 0.5779, 0.5766};
    for (const auto& [shell, volume] : volumes) {
        if (volume >= 0)
            continue;
        const Triangle& start = triangles[firstOf[shell]];
        const Vec from = of((start[0] + start[1] + start[2]) / 3.0f);
        int crossings = 0;
        for (size_t t = 0; t < triangles.size(); ++t)
            if (root(parent, int(t)) != shell && rayCrosses(from, direction, triangles[t]))
                ++crossings;
        if (crossings % 2 == 0) {
            ++found.shells;
            found.volume += volume;
        }
    }
    return found;
}

} // namespace insideout
