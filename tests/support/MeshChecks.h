#pragma once

// Checks on the triangles of an ElementMesh for tests: enclosed volume and
// open edges. Removed triangles are left out; corners count as one vertex
// when their coordinates are equal.

#include <QVector3D>

#include <map>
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

// Edges used by one triangle only, and edges traversed twice the same way
// (two neighbours facing opposite ways).
struct EdgeReport
{
    int border = 0;
    int misoriented = 0;
};

inline EdgeReport edgeReport(ElementMesh& mesh)
{
    std::map<std::pair<Point, Point>, int> directed;
    forEachTriangle(mesh, [&](const QVector3D* c) {
        for (int i = 0; i < 3; ++i)
            ++directed[{pointOf(c[i]), pointOf(c[(i + 1) % 3])}];
    });
    EdgeReport r;
    for (const auto& e : directed) {
        const auto back = directed.find({e.first.second, e.first.first});
        const int reverse = back == directed.end() ? 0 : back->second;
        if (e.second + reverse == 1)
            ++r.border;
        if (e.second > 1)
            ++r.misoriented;
    }
    return r;
}

} // namespace MeshChecks
