#include "tools/AutoModelRepairPatchRaise.h"

#include <algorithm>
#include <set>

namespace {

// How far the middle of a split edge moves off the patch, as a share of the
// edge's length: the least that clears the body is taken.
constexpr float raiseShares[] = {0.1f, 0.25f, 0.5f};

std::pair<int, int> edgeKey(int a, int b)
{
    return std::minmax(a, b);
}

} // namespace

AutoModelRepairPatchRaise::AutoModelRepairPatchRaise(std::vector<QVector3D>& points, std::vector<Triangle>& triangles,
                                                     int loopSize, Crosses crosses)
    : points_(points), triangles_(triangles), n_(loopSize), crosses_(std::move(crosses))
{
}

bool AutoModelRepairPatchRaise::isLoopEdge_(int a, int b) const
{
    if (a >= n_ || b >= n_)
        return false;
    return b == (a + 1) % n_ || a == (b + 1) % n_;
}

AutoModelRepairPatchRaise::Edges AutoModelRepairPatchRaise::innerEdges_() const
{
    Edges edges;
    for (size_t i = 0; i < triangles_.size(); ++i)
        for (size_t k = 0; k < 3; ++k) {
            const int a = triangles_[i][k], b = triangles_[i][(k + 1) % 3];
            if (!isLoopEdge_(a, b))
                edges[edgeKey(a, b)].push_back(int(i));
        }
    return edges;
}

// Each triangle (a, b, c) on the edge becomes (a, m, c) and (m, b, c), so
// that it keeps its way round. Split only where that clears the body, so
// that every split leaves fewer triangles crossing.
bool AutoModelRepairPatchRaise::splitEdge_(int a, int b, const std::vector<int>& around)
{
    QVector3D normal;
    for (int t : around) {
        const Triangle& tri = triangles_[size_t(t)];
        normal += QVector3D::normal(points_[size_t(tri[0])], points_[size_t(tri[1])], points_[size_t(tri[2])]);
    }
    normal.normalize();
    const QVector3D middle = (points_[size_t(a)] + points_[size_t(b)]) / 2;
    const float length = (points_[size_t(a)] - points_[size_t(b)]).length();
    const int m = int(points_.size());
    points_.push_back(middle);
    std::vector<Triangle> halves;
    auto clearAt = [&](const QVector3D& at) {
        points_[size_t(m)] = at;
        halves.clear();
        for (int t : around) {
            const Triangle& tri = triangles_[size_t(t)];
            size_t k = 0;
            while (!((tri[k] == a && tri[(k + 1) % 3] == b) || (tri[k] == b && tri[(k + 1) % 3] == a)))
                ++k;
            const int from = tri[k], to = tri[(k + 1) % 3], apex = tri[(k + 2) % 3];
            halves.push_back({from, m, apex});
            halves.push_back({m, to, apex});
        }
        return std::none_of(halves.begin(), halves.end(), [&](const Triangle& h) { return crosses_(h, points_); });
    };
    for (float share : raiseShares)
        for (float side : {1.0f, -1.0f})
            if (clearAt(middle + normal * (side * share * length))) {
                for (size_t i = 0; i < around.size(); ++i) {
                    triangles_[size_t(around[i])] = halves[2 * i];
                    triangles_.push_back(halves[2 * i + 1]);
                }
                return true;
            }
    points_.pop_back();
    return false;
}

// Splits, for each crossing triangle not yet touched this round, its longest
// inner edge; returns whether any split was made.
bool AutoModelRepairPatchRaise::raiseRound_()
{
    const Edges edges = innerEdges_();
    std::set<int> touched;
    bool split = false;
    const size_t before = triangles_.size();
    for (size_t i = 0; i < before; ++i) {
        if (touched.count(int(i)) || !crosses_(triangles_[i], points_))
            continue;
        const Triangle t = triangles_[i];
        const std::vector<int>* longest = nullptr;
        int from = -1, to = -1;
        float longestLength = 0.0f;
        for (size_t k = 0; k < 3; ++k) {
            const auto edge = edges.find(edgeKey(t[k], t[(k + 1) % 3]));
            if (edge == edges.end() || edge->second.size() > 2
                || std::any_of(edge->second.begin(), edge->second.end(), [&](int s) { return touched.count(s) != 0; }))
                continue;
            const float length = (points_[size_t(t[k])] - points_[size_t(t[(k + 1) % 3])]).lengthSquared();
            if (length > longestLength) {
                longestLength = length;
                longest = &edge->second;
                from = t[k];
                to = t[(k + 1) % 3];
            }
        }
        if (!longest)
            continue;
        touched.insert(longest->begin(), longest->end());
        split = splitEdge_(from, to, *longest) || split;
    }
    return split;
}

void AutoModelRepairPatchRaise::run()
{
    for (int round = 0; round < rounds && raiseRound_(); ++round) {
    }
}
