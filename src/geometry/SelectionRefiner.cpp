/*
 * Works in passes over a soup without stored adjacency: the first maps each undirected edge to its
 * triangles, the second computes the points inserted on edges shared by selected and unselected
 * triangles, and the last emits the output. No state outlives a call. The two bisections, of
 * triangles and of lone edges, run separately and agree on a shared edge only because both halve
 * at the midpoint while the squared length exceeds the same bound.
 */
#include "geometry/SelectionRefiner.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

#include "geometry/PointTuple.h"

namespace {

QVector3D midpoint(const QVector3D& p, const QVector3D& q)
{
    return (p + q) * 0.5f;
}

float squared(const QVector3D& a, const QVector3D& b)
{
    return (a - b).lengthSquared();
}

// Along a straight edge this grows steadily with the distance from one end, so it orders points on
// the edge without a square root.
float l1(const QVector3D& a, const QVector3D& b)
{
    return std::fabs(a.x() - b.x()) + std::fabs(a.y() - b.y()) + std::fabs(a.z() - b.z());
}

} // namespace

// Cuts the longest edge and recurses on both halves. The comparisons are strict, so ties fall
// through to the later branches: with squared edges 4, 4, 4 and bound 1, ab is cut. The last
// branch is reached only when all three are within the bound.
void SelectionRefiner::splitTriangleByEdgeLength(const QVector3D& a, const QVector3D& b, const QVector3D& c,
                                                 float x, std::vector<Triangle>& out)
{
    const float ab = squared(b, a), bc = squared(c, b), ca = squared(a, c);
    if (ca > std::max({x, ab, bc})) {
        const QVector3D m = midpoint(a, c);
        splitTriangleByEdgeLength(c, m, b, x, out);
        splitTriangleByEdgeLength(m, a, b, x, out);
    } else if (bc > std::max(x, ab)) {
        const QVector3D m = midpoint(b, c);
        splitTriangleByEdgeLength(b, m, a, x, out);
        splitTriangleByEdgeLength(m, c, a, x, out);
    } else if (ab > x) {
        const QVector3D m = midpoint(a, b);
        splitTriangleByEdgeLength(a, m, c, x, out);
        splitTriangleByEdgeLength(m, b, c, x, out);
    } else {
        out.push_back({a, b, c});
    }
}

// Emits the middle before the two halves, so the points are not in order along the edge. For
// length 10 and a squared bound of 9 they come at 5, 2.5 and 7.5; the pieces of 2.5 (6.25 squared)
// stop it.
void SelectionRefiner::splitEdge_(const QVector3D& p, const QVector3D& q, float x, std::vector<QVector3D>& out)
{
    if (squared(q, p) <= x)
        return;
    const QVector3D m = midpoint(p, q);
    out.push_back(m);
    splitEdge_(p, m, x, out);
    splitEdge_(m, q, x, out);
}

std::vector<SelectionRefiner::Triangle> SelectionRefiner::refine(const std::vector<Triangle>& triangles,
                                                                 const std::vector<bool>& selected, float length)
{
    const float x = length * length;
    // Undirected edges by their two end points, with their triangles.
    std::map<std::pair<PointTuple, PointTuple>, std::vector<int>> edges;
    // Neighbours may run through a shared edge in opposite directions; putting the smaller end
    // first gives both the same key.
    auto edgeOf = [](const QVector3D& a, const QVector3D& b) {
        const PointTuple pa = pointTupleOf(a), pb = pointTupleOf(b);
        return pa < pb ? std::make_pair(pa, pb) : std::make_pair(pb, pa);
    };
    for (size_t t = 0; t < triangles.size(); ++t)
        for (int k = 0; k < 3; ++k)
            edges[edgeOf(triangles[t][size_t(k)], triangles[t][size_t((k + 1) % 3)])].push_back(int(t));
    // Points inserted on each boundary edge, from its smaller end.
    std::map<std::pair<PointTuple, PointTuple>, std::vector<QVector3D>> boundaryPoints;
    for (size_t t = 0; t < triangles.size(); ++t) {
        if (!selected[t])
            continue;
        for (int k = 0; k < 3; ++k) {
            const auto key = edgeOf(triangles[t][size_t(k)], triangles[t][size_t((k + 1) % 3)]);
            if (boundaryPoints.count(key))
                continue;
            const std::vector<int>& on = edges[key];
            // Edges used by selected triangles alone, including those on an open rim, need no
            // points here, as no unselected triangle has to match them.
            if (std::none_of(on.begin(), on.end(), [&](int u) { return !selected[size_t(u)]; }))
                continue;
            const QVector3D a(std::get<0>(key.first), std::get<1>(key.first), std::get<2>(key.first));
            const QVector3D b(std::get<0>(key.second), std::get<1>(key.second), std::get<2>(key.second));
            std::vector<QVector3D> points;
            splitEdge_(a, b, x, points);
            boundaryPoints[key] = std::move(points);
        }
    }
    std::vector<Triangle> kept, refined, fans;
    for (size_t t = 0; t < triangles.size(); ++t) {
        const Triangle& tri = triangles[t];
        if (selected[t]) {
            splitTriangleByEdgeLength(tri[0], tri[1], tri[2], x, refined);
            continue;
        }
        std::vector<QVector3D> sidePoints[3];
        bool touched = false;
        for (int i = 0; i < 3; ++i) {
            const auto found = boundaryPoints.find(edgeOf(tri[size_t(i)], tri[size_t((i + 1) % 3)]));
            if (found == boundaryPoints.end() || found->second.empty())
                continue;
            sidePoints[i] = found->second;
            const QVector3D from = tri[size_t(i)];
            // The stored points follow neither the edge nor this triangle's direction along it,
            // while the fan below needs them in walking order from this corner.
            std::sort(sidePoints[i].begin(), sidePoints[i].end(),
                      [&](const QVector3D& p, const QVector3D& q) { return l1(p, from) < l1(q, from); });
            touched = true;
        }
        if (!touched) {
            kept.push_back(tri);
            continue;
        }
        QVector3D c = (tri[1] + tri[0]) + tri[2];
        c /= 3.0f;
        // Walks the outline in the triangle's own order, so each fan piece keeps its winding. A
        // side without points gives one piece: three points on one side make 4 + 1 + 1 = 6
        // triangles.
        for (int i = 0; i < 3; ++i) {
            QVector3D previous = tri[size_t(i)];
            for (const QVector3D& q : sidePoints[i]) {
                fans.push_back({c, previous, q});
                previous = q;
            }
            fans.push_back({c, previous, tri[size_t((i + 1) % 3)]});
        }
    }
    kept.insert(kept.end(), refined.begin(), refined.end());
    kept.insert(kept.end(), fans.begin(), fans.end());
    return kept;
}
