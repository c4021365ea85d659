// Hole filling of the automatic repair: each connected chain of open edges
// is projected onto the plane across it, triangulated as a polygon there,
// and closed with the solid triangles, turned to run against the triangles
// along the hole.
#include "tools/AutoModelRepairJob.h"

#include <QQuaternion>

#include <algorithm>
#include <cfloat>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "core/ElementMesh.h"
#include "core/MeshTopology.h"
#include "core/printerHelper.h"
#include "geometry/GridCoordinate.h"
#include "geometry/Triangulate.h"

namespace {

constexpr double gridScale = 200.0;
constexpr int solidMask = 4;

void edgeEnds(quint64 key, int& a, int& b)
{
    printerHelper::unpackIntPair(int64_t(key), a, b);
}

} // namespace

// One patch in Delaunay point numbering: points below the chain's point
// count are mesh vertices, the others crossings the projection made.
struct AutoModelRepairJob::Patch
{
    std::vector<int> meshVertex;     // per point; -1 for a crossing
    std::vector<QVector3D> position; // per point
    std::vector<int> triangles;      // three points each
};

void AutoModelRepairJob::fillHoles_(ElementMesh& mesh, const std::vector<bool>& reversed)
{
    // An edge of one triangle is open; an edge of three or more is
    // non-manifold, not a hole.
    std::map<int, std::set<int>> border;
    for (const auto& entry : topology->edges) {
        if (entry.second->triangles.size() != 1)
            continue;
        int a = 0, b = 0;
        edgeEnds(entry.first, a, b);
        if (a == b)
            continue;
        border[a].insert(b);
        border[b].insert(a);
    }
    std::unordered_set<int> visited;
    for (const auto& start : border) {
        if (!visited.insert(start.first).second)
            continue;
        std::vector<int> chain{start.first};
        std::set<quint64> edges;
        for (size_t i = 0; i < chain.size(); ++i) {
            const int v = chain[i];
            for (int w : border[v]) {
                edges.insert(quint64(printerHelper::edgeKey(v, w)));
                if (visited.insert(w).second)
                    chain.push_back(w);
            }
        }
        std::sort(chain.begin(), chain.end());
        fillChain_(mesh, chain, std::vector<quint64>(edges.begin(), edges.end()), reversed);
    }
}

void AutoModelRepairJob::fillChain_(ElementMesh& mesh, const std::vector<int>& vertices,
                                    const std::vector<quint64>& edges,
                                    const std::vector<bool>& reversed)
{
    Patch patch;
    if (!triangulateChain_(vertices, edges, reversed, patch))
        return;
    orientPatch_(patch, edges, reversed);
    const std::vector<QVector3D>& p = patch.position;
    for (size_t t = 0; t + 2 < patch.triangles.size(); t += 3)
        mesh.addTriangle(p[size_t(patch.triangles[t])], p[size_t(patch.triangles[t + 1])],
                         p[size_t(patch.triangles[t + 2])]);
}

bool AutoModelRepairJob::triangulateChain_(const std::vector<int>& vertices,
                                           const std::vector<quint64>& edges,
                                           const std::vector<bool>& reversed, Patch& patch)
{
    const std::vector<QVector3D>& pos = topology->vertices;
    // The plane to project on lies across the hole: its normal is the area
    // normal of the hole's outline, run the way the patch must run (against
    // the triangles beside it). The normals of those triangles can cancel or
    // point along the hole, as on a box with a missing face.
    QVector3D centre;
    for (int v : vertices)
        centre += pos[size_t(v)];
    centre /= float(vertices.size());
    QVector3D across;
    for (quint64 key : edges) {
        int a = 0, b = 0;
        edgeEnds(key, a, b);
        const int beside = topology->edges.at(key)->triangles.front();
        if (runsForward_(beside, a, b) != reversed[size_t(beside)])
            std::swap(a, b);
        across += QVector3D::crossProduct(pos[size_t(a)] - centre, pos[size_t(b)] - centre);
    }
    const QQuaternion rotation =
        across.isNull() ? QQuaternion() : QQuaternion::rotationTo(across, QVector3D(0, 0, 1));

    triangulator->clear();
    DelaunayTriangulate& dt = *triangulator->delaunay;
    std::unordered_map<int, int> pointOf;
    for (int v : vertices) {
        Vec2i g;
        if (!GridCoordinate::toGrid(rotation.rotatedVector(pos[size_t(v)]).toVector2D(), gridScale, g))
            continue;
        const int d = dt.addPnt(g);
        if (size_t(d) >= patch.meshVertex.size())
            patch.meshVertex.resize(size_t(d) + 1, -1);
        // Vertices that project onto one point share it; the last one stands for it.
        patch.meshVertex[size_t(d)] = v;
        pointOf[v] = d;
    }
    const int base = int(dt.points.size());

    std::vector<Vec2i> segments;
    for (quint64 key : edges) {
        int a = 0, b = 0;
        edgeEnds(key, a, b);
        const auto pa = pointOf.find(a);
        const auto pb = pointOf.find(b);
        if (pa == pointOf.end() || pb == pointOf.end() || pa->second == pb->second)
            continue;
        segments.push_back(dt.points[size_t(pa->second)]);
        segments.push_back(dt.points[size_t(pb->second)]);
    }
    triangulator->preprocessPathSegs(segments, true);
    const std::vector<Vec2i>& segPnts = triangulator->segPnts;
    for (size_t k = 0; k + 1 < segPnts.size(); k += 2) {
        int i = 0, j = 0;
        dt.addEdgePnts(segPnts[k], segPnts[k + 1], i, j);
        if (i != j)
            triangulator->constraintEdges.insert(printerHelper::edgeKey(i, j));
    }
    // Points from base on are crossings of the projected outline; the
    // enclosing square's corners come after them.
    const int crossingsEnd = int(dt.points.size());
    dt.triangulate();
    triangulator->run();
    std::vector<int> solid;
    triangulator->getTriIndices(solidMask, solid);

    patch.meshVertex.resize(size_t(crossingsEnd), -1);
    std::vector<std::set<int>> touching(size_t(crossingsEnd - base));
    std::vector<int> inside;
    for (size_t t = 0; t + 2 < solid.size(); t += 3) {
        const int* tri = &solid[t];
        if (tri[0] >= crossingsEnd || tri[1] >= crossingsEnd || tri[2] >= crossingsEnd)
            continue;
        inside.insert(inside.end(), tri, tri + 3);
        for (int k = 0; k < 3; ++k) {
            if (tri[k] < base)
                continue;
            for (int m = 0; m < 3; ++m) {
                if (tri[m] < base)
                    touching[size_t(tri[k] - base)].insert(patch.meshVertex[size_t(tri[m])]);
            }
        }
    }
    // A crossing sits at the mean of the mesh vertices its triangles reach.
    const QVector3D unknown(FLT_MAX, FLT_MAX, FLT_MAX);
    patch.position.resize(size_t(crossingsEnd));
    for (int d = 0; d < crossingsEnd; ++d) {
        if (d < base) {
            patch.position[size_t(d)] = pos[size_t(patch.meshVertex[size_t(d)])];
            continue;
        }
        const std::set<int>& near = touching[size_t(d - base)];
        QVector3D mean;
        for (int v : near)
            mean += pos[size_t(v)];
        patch.position[size_t(d)] = near.empty() ? unknown : mean / float(near.size());
    }
    for (size_t t = 0; t + 2 < inside.size(); t += 3) {
        bool placed = true;
        for (size_t k = 0; k < 3; ++k)
            placed = placed && patch.position[size_t(inside[t + k])].x() != FLT_MAX;
        if (placed)
            patch.triangles.insert(patch.triangles.end(), &inside[t], &inside[t] + 3);
    }
    return !patch.triangles.empty();
}

bool AutoModelRepairJob::runsForward_(int triangle, int from, int to) const
{
    const int* v = topology->triangles[size_t(triangle)].v;
    for (int k = 0; k < 3; ++k) {
        if (v[k] == from && v[(k + 1) % 3] == to)
            return true;
    }
    return false;
}

void AutoModelRepairJob::orientPatch_(Patch& patch, const std::vector<quint64>& edges,
                                      const std::vector<bool>& reversed) const
{
    // A patch triangle along the border must run its edge against the
    // triangle beyond it. The triangulation turns a whole patch one way, so
    // the border edges vote for the patch as a whole.
    const std::unordered_set<quint64> chainEdges(edges.begin(), edges.end());
    int vote = 0;
    for (size_t t = 0; t + 2 < patch.triangles.size(); t += 3) {
        for (size_t k = 0; k < 3; ++k) {
            const int from = patch.meshVertex[size_t(patch.triangles[t + k])];
            const int to = patch.meshVertex[size_t(patch.triangles[t + (k + 1) % 3])];
            if (from < 0 || to < 0)
                continue;
            const quint64 key = quint64(printerHelper::edgeKey(from, to));
            if (!chainEdges.count(key))
                continue;
            const int beyond = topology->edges.at(key)->triangles.front();
            const bool sameWay = runsForward_(beyond, from, to) != reversed[size_t(beyond)];
            vote += sameWay ? -1 : 1;
        }
    }
    if (vote >= 0)
        return;
    for (size_t t = 0; t + 2 < patch.triangles.size(); t += 3)
        std::swap(patch.triangles[t], patch.triangles[t + 2]);
}
