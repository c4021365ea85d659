#pragma once

// Real meshes with holes for the repair tests: the scans of Debian's
// assimp-testmodels (/usr/share/assimp/models), read by the program's own
// STL and OBJ readers (and a small reader for the ASCII PLY copy), with
// patches of triangles taken out: round patches on curved surface, a band
// wrapped three quarters round the body (its outline seen along its area
// normal folds over itself), and many small patches.

#include <QFile>
#include <QString>
#include <QTextStream>
#include <QVector3D>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "core/ElementMesh.h"
#include "common/ScannedMeshes.h"
#include "io/ObjMesh.h"
#include "io/STLMesh.h"
#include "tools/support/OpenEdgeLoops.h"
#include "support/MeshGenerators.h"

namespace HoledScans {

using MeshGenerators::TriangleList;

inline QString folder()
{
    return QStringLiteral("/usr/share/assimp/models/");
}

using ScannedMeshes::trianglesOf;

// ASCII PLY with x, y, z first among the vertex properties and polygon faces
// (fanned into triangles).
inline TriangleList readAsciiPly(QFile& file)
{
    QTextStream in(&file);
    int vertexCount = 0, faceCount = 0;
    for (QString line = in.readLine(); !line.isNull() && line != QLatin1String("end_header"); line = in.readLine()) {
        const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() == 3 && f[0] == QLatin1String("element"))
            (f[1] == QLatin1String("vertex") ? vertexCount : faceCount) = f[2].toInt();
    }
    std::vector<QVector3D> vertices;
    for (int i = 0; i < vertexCount; ++i) {
        const QStringList f = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() < 3)
            return {};
        vertices.emplace_back(f[0].toFloat(), f[1].toFloat(), f[2].toFloat());
    }
    TriangleList t;
    for (int i = 0; i < faceCount; ++i) {
        const QStringList f = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const int corners = f.isEmpty() ? 0 : f[0].toInt();
        if (corners < 3 || f.size() < corners + 1)
            return {};
        auto at = [&](int k) { return vertices.at(size_t(f[k + 1].toInt())); };
        for (int k = 1; k + 1 < corners; ++k)
            t.insert(t.end(), {at(0), at(k), at(k + 1)});
    }
    return t;
}

// The file's triangles as they are stored; empty when it cannot be read.
inline TriangleList load(const QString& relative)
{
    QFile file(folder() + relative);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    if (relative.endsWith(QLatin1String(".ply"), Qt::CaseInsensitive))
        return readAsciiPly(file);
    ElementMesh mesh;
    const bool obj = relative.endsWith(QLatin1String(".obj"), Qt::CaseInsensitive);
    if ((obj ? ObjMesh::readTriangles(file, &mesh, nullptr) : STLMesh::readTriangles(file, &mesh, nullptr)) < 0)
        return {};
    return trianglesOf(mesh);
}

struct Box
{
    QVector3D lo{FLT_MAX, FLT_MAX, FLT_MAX};
    QVector3D hi{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    float diagonal() const { return (hi - lo).length(); }
    QVector3D centre() const { return (lo + hi) / 2; }
};

inline Box boxOf(const TriangleList& t)
{
    Box b;
    for (const QVector3D& p : t)
        for (int k = 0; k < 3; ++k) {
            b.lo[k] = std::min(b.lo[k], p[k]);
            b.hi[k] = std::max(b.hi[k], p[k]);
        }
    return b;
}

template <typename Cut>
TriangleList without(const TriangleList& t, Cut cut)
{
    TriangleList out;
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        if (!cut((t[i] + t[i + 1] + t[i + 2]) / 3))
            out.insert(out.end(), {t[i], t[i + 1], t[i + 2]});
    return out;
}

// Round patches of radius share x the diagonal, around `count` corners
// spread through the file's order.
inline TriangleList roundHoles(const TriangleList& t, int count, float share)
{
    const float r = share * boxOf(t).diagonal();
    std::vector<QVector3D> centres;
    for (int k = 0; k < count; ++k)
        centres.push_back(t[(t.size() / size_t(count)) * size_t(k) + size_t(k) % 3]);
    return without(t, [&](const QVector3D& c) {
        for (const QVector3D& centre : centres)
            if ((c - centre).length() < r)
                return true;
        return false;
    });
}

// A band of height share x the height at `level` (0 bottom, 1 top), wrapped
// round the vertical axis through the box's centre but for a quarter.
inline TriangleList wrappedBand(const TriangleList& t, float level, float share)
{
    const Box b = boxOf(t);
    const float z = b.lo.z() + level * (b.hi.z() - b.lo.z());
    const float half = share * (b.hi.z() - b.lo.z()) / 2;
    const QVector3D axis = b.centre();
    return without(t, [&](const QVector3D& c) {
        const double azimuth = std::atan2(double(c.y() - axis.y()), double(c.x() - axis.x()));
        return std::fabs(c.z() - z) < half && std::fabs(azimuth) > M_PI / 4;
    });
}

// Open edges (welded by equal coordinates) on no closed loop of open
// edges: chains that run out where the scan's surface goes on through a
// non-manifold edge. No patch can close them. A triangle with two equal
// corners has no area and makes no edge non-manifold.
inline int openEdgesClosingNothing(const TriangleList& t)
{
    using Point = std::tuple<float, float, float>;
    auto pointOf = [](const QVector3D& v) { return Point{v.x(), v.y(), v.z()}; };
    std::map<std::pair<Point, Point>, int> uses;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        const Point c0 = pointOf(t[i]), c1 = pointOf(t[i + 1]), c2 = pointOf(t[i + 2]);
        if (c0 == c1 || c1 == c2 || c2 == c0)
            continue;
        for (size_t k = 0; k < 3; ++k) {
            Point a = pointOf(t[i + k]), b = pointOf(t[i + (k + 1) % 3]);
            if (b < a)
                std::swap(a, b);
            ++uses[{a, b}];
        }
    }
    std::map<Point, std::set<Point>> open;
    for (const auto& e : uses)
        if (e.second == 1) {
            open[e.first.first].insert(e.first.second);
            open[e.first.second].insert(e.first.first);
        }
    return OpenEdgeLoops::pruneLooseEnds(open);
}

} // namespace HoledScans
