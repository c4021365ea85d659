#include "geometry/PatchCutter.h"

#include <QQuaternion>

#include <algorithm>
#include <cfloat>
#include <cmath>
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

// Where each directed edge of the patch leads: the third corner of the
// triangle that runs it.
using Thirds = std::map<Edge, PointTuple>;

Thirds thirdsOf(const std::vector<PatchCutter::Triangle>& patch)
{
    Thirds thirds;
    for (const auto& t : patch)
        for (int k = 0; k < 3; ++k)
            thirds.emplace(Edge(pointTupleOf(t[size_t(k)]), pointTupleOf(t[size_t((k + 1) % 3)])),
                           pointTupleOf(t[size_t((k + 2) % 3)]));
    return thirds;
}

// The border edge leaving `at` in the same fan of patch triangles that the
// border edge from `from` enters: where the border passes twice through a
// corner, this keeps each pass on its own side. False where the fan cannot
// be walked (a non-manifold patch).
bool fanSuccessor(const Thirds& thirds, const std::multimap<PointTuple, PointTuple>& border, const PointTuple& from,
                  const PointTuple& at, PointTuple& to)
{
    auto isBorder = [&](const PointTuple& b) {
        const auto range = border.equal_range(at);
        return std::any_of(range.first, range.second, [&](const auto& e) { return e.second == b; });
    };
    Edge in(from, at);
    for (size_t steps = 0; steps <= thirds.size(); ++steps) {
        const auto third = thirds.find(in);
        if (third == thirds.end())
            return false;
        if (isBorder(third->second)) {
            to = third->second;
            return true;
        }
        in = Edge(third->second, at);
    }
    return false;
}

// The border chained into loops, in the patch's direction.
std::vector<std::vector<PointTuple>> loopsOf(const std::vector<Edge>& border, const Thirds& thirds)
{
    std::multimap<PointTuple, PointTuple> next;
    for (const Edge& e : border)
        next.emplace(e.first, e.second);
    const std::multimap<PointTuple, PointTuple> all = next;
    std::vector<std::vector<PointTuple>> loops;
    while (!next.empty()) {
        auto it = next.begin();
        const PointTuple start = it->first, first = it->second;
        std::vector<PointTuple> loop{start};
        PointTuple from = start, at = first;
        next.erase(it);
        for (;;) {
            PointTuple fan;
            // Only a corner the border leaves more than once needs the fan to
            // choose, and the start to tell whether the loop has closed.
            const size_t leaving = next.count(at);
            const bool walked =
                (leaving > 1 || (at == start && leaving > 0)) && fanSuccessor(thirds, all, from, at, fan);
            if (at == start && (!walked || fan == first))
                break;
            loop.push_back(at);
            auto step = next.find(at);
            if (walked) {
                const auto range = next.equal_range(at);
                step = std::find_if(range.first, range.second, [&](const auto& e) { return e.second == fan; });
                if (step == range.second)
                    step = range.first;
            }
            if (step == next.end())
                break; // an open chain: the patch border is not simple
            from = at;
            at = step->second;
            next.erase(step);
        }
        if (loop.size() >= 3)
            loops.push_back(std::move(loop));
    }
    return loops;
}

// Where a pass through a corner the border meets more than once stands on
// the cap, in the flattened plane: a little way into its own wedge of the
// patch (on the left of the border's run), so that each pass has its own wall
// edge down and the cap's outlines do not touch there.
QVector3D footInsideWedge(const QVector3D& before, const QVector3D& at, const QVector3D& after)
{
    const QVector3D out = after - at, back = before - at;
    const double leaving = std::atan2(double(out.y()), double(out.x()));
    double span = std::atan2(double(back.y()), double(back.x())) - leaving;
    while (span <= 0)
        span += 2 * M_PI;
    const double middle = leaving + span / 2;
    const float reach = std::min(out.length(), back.length()) / 8;
    return at + reach * QVector3D(float(std::cos(middle)), float(std::sin(middle)), 0);
}

// The bottom of the wall under each point of each loop, and the loops
// flattened for the cap with a lookup from a flat point to its bottom.
struct Feet
{
    std::vector<std::vector<QVector3D>> below;
    std::vector<LoopTriangulator::Loop> flat;
    std::map<std::pair<float, float>, QVector3D> at;
};

Feet feetOf(const std::vector<std::vector<PointTuple>>& loops, const QQuaternion& q, float depth)
{
    float lowest = FLT_MAX;
    std::map<PointTuple, int> passes;
    for (const auto& loop : loops)
        for (const PointTuple& p : loop) {
            lowest = std::min(lowest, q.rotatedVector(vectorOf(p)).z());
            ++passes[p];
        }
    const float bottomZ = lowest - depth;
    const QQuaternion qi = q.inverted();
    auto flattened = [&](const PointTuple& p) {
        const QVector3D r = q.rotatedVector(vectorOf(p));
        return QVector3D(r.x(), r.y(), 0);
    };
    Feet feet;
    for (const auto& loop : loops) {
        LoopTriangulator::Loop flat;
        std::vector<QVector3D> below;
        for (size_t i = 0; i < loop.size(); ++i) {
            QVector3D f = flattened(loop[i]);
            if (passes[loop[i]] > 1)
                f = footInsideWedge(flattened(loop[(i + loop.size() - 1) % loop.size()]), f,
                                    flattened(loop[(i + 1) % loop.size()]));
            flat.push_back(f);
            below.push_back(qi.rotatedVector(QVector3D(f.x(), f.y(), bottomZ)));
            feet.at[{f.x(), f.y()}] = below.back();
        }
        feet.flat.push_back(std::move(flat));
        feet.below.push_back(std::move(below));
    }
    return feet;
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
        const std::vector<std::vector<PointTuple>> loops = loopsOf(borderOf(patch), thirdsOf(patch));
        if (!loops.empty()) {
            const QQuaternion q = QQuaternion::rotationTo(normalSum, QVector3D(0, 0, 1));
            Feet feet = feetOf(loops, q, depth);
            for (size_t l = 0; l < loops.size(); ++l) {
                const auto& loop = loops[l];
                for (size_t i = 0; i < loop.size(); ++i) {
                    const size_t j = (i + 1) % loop.size();
                    const QVector3D at = vectorOf(loop[i]), bt = vectorOf(loop[j]);
                    const QVector3D ab = feet.below[l][i], bb = feet.below[l][j];
                    piece.push_back({bt, at, ab});
                    piece.push_back({bt, ab, bb});
                    rest.push_back({ab, at, bt});
                    rest.push_back({bb, ab, bt});
                }
            }
            LoopTriangulator cap;
            cap.triangulate(feet.flat, QVector3D(0, 0, 1), false);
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
                    c[k] = feet.at[{corners[i + size_t(k)].x(), corners[i + size_t(k)].y()}];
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
