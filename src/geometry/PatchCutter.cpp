#include "geometry/PatchCutter.h"

#include <QQuaternion>

#include <cfloat>
#include <map>

#include "geometry/LoopTriangulator.h"
#include "geometry/PointTuple.h"

namespace {

using Edge = std::pair<PointTuple, PointTuple>;

Edge undirected(const PointTuple& a, const PointTuple& b)
{
    return a < b ? Edge(a, b) : Edge(b, a);
}

// Border edges of the patch, directed as its triangles run them.
std::vector<Edge> borderOf(const std::vector<PatchCutter::Triangle>& patch)
{
    std::map<Edge, int> counts;
    for (const auto& t : patch)
        for (int k = 0; k < 3; ++k)
            ++counts[undirected(pointTupleOf(t[size_t(k)]), pointTupleOf(t[size_t((k + 1) % 3)]))];
    std::vector<Edge> border;
    for (const auto& t : patch)
        for (int k = 0; k < 3; ++k) {
            const PointTuple a = pointTupleOf(t[size_t(k)]), b = pointTupleOf(t[size_t((k + 1) % 3)]);
            if (counts[undirected(a, b)] == 1)
                border.emplace_back(a, b);
        }
    return border;
}

// The border chained into loops, in the patch's direction.
std::vector<std::vector<PointTuple>> loopsOf(const std::vector<Edge>& border)
{
    std::multimap<PointTuple, PointTuple> next;
    for (const Edge& e : border)
        next.emplace(e.first, e.second);
    std::vector<std::vector<PointTuple>> loops;
    while (!next.empty()) {
        auto it = next.begin();
        const PointTuple start = it->first;
        std::vector<PointTuple> loop{start};
        PointTuple at = it->second;
        next.erase(it);
        while (at != start) {
            loop.push_back(at);
            auto step = next.find(at);
            if (step == next.end())
                break; // an open chain: the patch border is not simple
            at = step->second;
            next.erase(step);
        }
        if (loop.size() >= 3)
            loops.push_back(std::move(loop));
    }
    return loops;
}

} // namespace

void PatchCutter::cut(const std::vector<Triangle>& triangles, const std::vector<bool>& selected, float depth,
                      std::vector<std::vector<Triangle>>& pieces, std::vector<Triangle>& rest)
{
    std::map<Edge, std::vector<int>> edges;
    for (size_t t = 0; t < triangles.size(); ++t)
        for (int k = 0; k < 3; ++k)
            edges[undirected(pointTupleOf(triangles[t][size_t(k)]), pointTupleOf(triangles[t][size_t((k + 1) % 3)]))]
                .push_back(int(t));
    std::vector<bool> taken(triangles.size(), false);
    for (size_t t = 0; t < triangles.size(); ++t)
        if (!selected[t])
            rest.push_back(triangles[t]);
    for (size_t seed = 0; seed < triangles.size(); ++seed) {
        if (!selected[seed] || taken[seed])
            continue;
        std::vector<int> members{int(seed)};
        taken[seed] = true;
        for (size_t q = 0; q < members.size(); ++q) {
            const Triangle& tri = triangles[size_t(members[q])];
            for (int k = 0; k < 3; ++k)
                for (int u : edges[undirected(pointTupleOf(tri[size_t(k)]), pointTupleOf(tri[size_t((k + 1) % 3)]))])
                    if (selected[size_t(u)] && !taken[size_t(u)]) {
                        taken[size_t(u)] = true;
                        members.push_back(u);
                    }
        }
        std::vector<Triangle> patch;
        QVector3D normalSum;
        for (int m : members) {
            const Triangle& tri = triangles[size_t(m)];
            patch.push_back(tri);
            normalSum += QVector3D::crossProduct(tri[1] - tri[0], tri[2] - tri[0]);
        }
        std::vector<Triangle> piece = patch;
        const std::vector<std::vector<PointTuple>> loops = loopsOf(borderOf(patch));
        if (!loops.empty()) {
            const QQuaternion q = QQuaternion::rotationTo(normalSum, QVector3D(0, 0, 1));
            const QQuaternion qi = q.inverted();
            float lowest = FLT_MAX;
            std::vector<LoopTriangulator::Loop> flat;
            std::map<std::pair<float, float>, PointTuple> borderAt;
            for (const auto& loop : loops) {
                LoopTriangulator::Loop f;
                for (const PointTuple& p : loop) {
                    const QVector3D r = q.rotatedVector(vectorOf(p));
                    lowest = std::min(lowest, r.z());
                    f.push_back(QVector3D(r.x(), r.y(), 0));
                    borderAt[{r.x(), r.y()}] = p;
                }
                flat.push_back(std::move(f));
            }
            const float bottomZ = lowest - depth;
            std::map<PointTuple, QVector3D> bottoms;
            auto bottomOf = [&](const PointTuple& p) {
                auto it = bottoms.find(p);
                if (it == bottoms.end()) {
                    const QVector3D r = q.rotatedVector(vectorOf(p));
                    it = bottoms.emplace(p, qi.rotatedVector(QVector3D(r.x(), r.y(), bottomZ))).first;
                }
                return it->second;
            };
            for (const auto& loop : loops)
                for (size_t i = 0; i < loop.size(); ++i) {
                    const PointTuple& a = loop[i];
                    const PointTuple& b = loop[(i + 1) % loop.size()];
                    const QVector3D at = vectorOf(a), bt = vectorOf(b), ab = bottomOf(a), bb = bottomOf(b);
                    piece.push_back({bt, at, ab});
                    piece.push_back({bt, ab, bb});
                    rest.push_back({ab, at, bt});
                    rest.push_back({bb, ab, bt});
                }
            LoopTriangulator cap;
            cap.triangulate(flat, QVector3D(0, 0, 1), false);
            std::vector<QVector3D> corners;
            cap.getTriangles(corners, 4);
            // One facing for the whole cap, from its summed area: snapping to
            // the grid can turn a near-collinear triangle over, and flipping
            // that one alone would run its edges the same way as its
            // neighbours'.
            double up = 0;
            for (size_t i = 0; i + 2 < corners.size(); i += 3)
                up += QVector3D::crossProduct(corners[i + 1] - corners[i], corners[i + 2] - corners[i]).z();
            for (size_t i = 0; i + 2 < corners.size(); i += 3) {
                QVector3D c[3];
                for (int k = 0; k < 3; ++k)
                    c[k] = bottomOf(borderAt[{corners[i + size_t(k)].x(), corners[i + size_t(k)].y()}]);
                // The piece's cap faces away from the patch, the pocket's floor towards it.
                if (up > 0) {
                    piece.push_back({c[2], c[1], c[0]});
                    rest.push_back({c[0], c[1], c[2]});
                } else {
                    piece.push_back({c[0], c[1], c[2]});
                    rest.push_back({c[2], c[1], c[0]});
                }
            }
        }
        pieces.push_back(std::move(piece));
    }
}
