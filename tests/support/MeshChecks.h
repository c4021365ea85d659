#pragma once

// Checks on the triangles of an ElementMesh for tests: enclosed volume,
// open, non-manifold and misoriented edges, shells. Removed triangles are left out; corners count as one vertex
// when their coordinates are equal.

#include <QVector3D>

#include <map>
#include <numeric>
#include <vector>
#include <tuple>
#include <utility>

#include "core/ElementMesh.h"
#include "core/MeshIterator.h"

namespace MeshChecks {

constexpr int removedTriangle = 1;

template <typename Visit>
void forEachTriangle(ElementMesh& mesh, Visit visit)
{
    MeshIterator it(&mesh);
    QVector3D c[3];
    int flags = 0;
    while (it.nextTriangle(c, nullptr, &flags)) {
        if (flags != removedTriangle)
            visit(c);
    }
}

inline int liveTriangles(ElementMesh& mesh)
{
    int n = 0;
    forEachTriangle(mesh, [&n](const QVector3D*) { ++n; });
    return n;
}

// Divergence theorem: positive when the triangles close a solid and face out
// of it; offset moves the mesh first (a closed mesh gives the same either way).
inline double signedVolume(ElementMesh& mesh, const QVector3D& offset = QVector3D())
{
    double v = 0;
    forEachTriangle(mesh, [&](const QVector3D* c) {
        const QVector3D a = c[0] + offset, b = c[1] + offset, d = c[2] + offset;
        v += double(QVector3D::dotProduct(a, QVector3D::crossProduct(b, d))) / 6.0;
    });
    return v;
}

inline double area(ElementMesh& mesh)
{
    double s = 0;
    forEachTriangle(mesh, [&](const QVector3D* c) {
        s += 0.5 * double(QVector3D::crossProduct(c[1] - c[0], c[2] - c[0]).length());
    });
    return s;
}

using Point = std::tuple<float, float, float>;
inline Point pointOf(const QVector3D& v)
{
    return {v.x(), v.y(), v.z()};
}

// The triangles welded by equal coordinates, as a user's next tool sees them:
// edges used by one triangle only (border), edges used by more than two
// (non-manifold), edges two neighbours traverse the same way (misoriented),
// and the number of edge-connected shells.
struct EdgeReport
{
    int border = 0;
    int nonManifold = 0;
    int misoriented = 0;
    int shells = 0;

    bool closedAndOriented() const { return border == 0 && nonManifold == 0 && misoriented == 0; }
};

namespace detail {

inline int findRoot(std::vector<int>& parent, int i)
{
    while (parent[i] != i)
        i = parent[i] = parent[parent[i]];
    return i;
}

} // namespace detail

inline EdgeReport edgeReport(ElementMesh& mesh)
{
    // Directed edge -> the triangles that traverse it that way.
    std::map<std::pair<Point, Point>, std::vector<int>> directed;
    int triangles = 0;
    forEachTriangle(mesh, [&](const QVector3D* c) {
        for (int i = 0; i < 3; ++i)
            directed[{pointOf(c[i]), pointOf(c[(i + 1) % 3])}].push_back(triangles);
        ++triangles;
    });
    std::vector<int> parent(static_cast<size_t>(triangles));
    std::iota(parent.begin(), parent.end(), 0);
    const auto join = [&parent](int a, int b) { parent[size_t(detail::findRoot(parent, a))] = detail::findRoot(parent, b); };
    EdgeReport r;
    for (const auto& e : directed) {
        const auto back = directed.find({e.first.second, e.first.first});
        const size_t forward = e.second.size();
        const size_t reverse = back == directed.end() ? 0 : back->second.size();
        if (forward > 1)
            ++r.misoriented;
        // Each undirected edge once: from its smaller end, or alone.
        if (back != directed.end() && e.first.second < e.first.first)
            continue;
        if (forward + reverse == 1)
            ++r.border;
        else if (forward + reverse > 2)
            ++r.nonManifold;
        for (int t : e.second)
            join(t, e.second.front());
        if (back != directed.end())
            for (int t : back->second)
                join(t, e.second.front());
    }
    for (int t = 0; t < triangles; ++t)
        if (detail::findRoot(parent, t) == t)
            ++r.shells;
    return r;
}

} // namespace MeshChecks
