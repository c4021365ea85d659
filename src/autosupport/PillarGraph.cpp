/*
 * Turns XY positions into a neighbour graph and pulls nearly straight rows out of it. build has to
 * run first; it fills neighbours and directions in parallel, so entry j of both describes the same
 * edge. findStraightChains then seeds a chain from each edge not yet in used, and extendChain_
 * lengthens it at both ends, recording the edges it takes in the same set.
 */
#include "autosupport/PillarGraph.h"

#include "geometry/DelaunayTriangulate.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {
// Cosine of 45 degrees, compared with dot products of unit vectors: a larger product means a
// smaller turn.
const float chainAngleLimit = 0.70710678f;
} // namespace

// The key ignores direction: (7, 3) and (3, 7) both give 3 in the high half and 7 in the low half.
uint64_t PillarGraph::edgeKey(int a, int b)
{
    const uint32_t lo = uint32_t(std::min(a, b));
    const uint32_t hi = uint32_t(std::max(a, b));
    return (uint64_t(lo) << 32) | hi;
}

void PillarGraph::build(DelaunayTriangulate& triangulator, const std::vector<QVector2D>& input)
{
    positions = input;
    const int n = int(input.size());
    neighbours.assign(size_t(n), {});
    directions.assign(size_t(n), {});
    if (n == 0)
        return;
    triangulator.clear();
    std::vector<int> pointOf;
    triangulator.triangulatePnts(input, pointOf);
    // Four of the triangulator's points are not input positions. Indices from distinct upwards are
    // treated as those, and triangles touching them are skipped below.
    const int distinct = int(triangulator.points.size()) - 4;
    std::vector<int> inputOf(size_t(std::max(distinct, 0)), -1);
    for (int i = 0; i < n; ++i)
        if (pointOf[size_t(i)] >= 0 && pointOf[size_t(i)] < distinct)
            inputOf[size_t(pointOf[size_t(i)])] = i;
    std::vector<int> triangles;
    triangulator.getTriangles(triangles);
    // Two triangles can share an edge; the sets drop the repeat and keep the neighbours in
    // ascending order.
    std::vector<std::set<int>> linked(static_cast<size_t>(n));
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const int* tri = &triangles[t];
        if (tri[0] >= distinct || tri[1] >= distinct || tri[2] >= distinct || tri[0] < 0 || tri[1] < 0 || tri[2] < 0)
            continue;
        for (int j = 0; j < 3; ++j) {
            const int a = inputOf[size_t(tri[j])];
            const int b = inputOf[size_t(tri[(j + 1) % 3])];
            if (a < 0 || b < 0 || a == b)
                continue;
            linked[size_t(a)].insert(b);
            linked[size_t(b)].insert(a);
        }
    }
    for (int k = 0; k < n; ++k)
        for (int m : linked[size_t(k)]) {
            // Each pair is handled once, from its lower index, and entered on both sides with
            // opposite directions.
            if (m <= k)
                continue;
            const QVector2D u = (input[size_t(m)] - input[size_t(k)]).normalized();
            neighbours[size_t(k)].push_back(m);
            directions[size_t(k)].push_back(u);
            neighbours[size_t(m)].push_back(k);
            directions[size_t(m)].push_back(-u);
        }
}

void PillarGraph::extendChain_(std::vector<int>& chain, bool front, int current, int previous, QVector2D heading,
                               float reach, std::unordered_set<uint64_t>& used) const
{
    const float reach2 = reach * reach;
    for (;;) {
        const QVector2D c = positions[size_t(current)];
        int best = -1;
        float bestDistance = 0.0f;
        const std::vector<int>& list = neighbours[size_t(current)];
        for (size_t j = 0; j < list.size(); ++j) {
            const int v = list[j];
            if (v == previous)
                continue;
            const QVector2D p = positions[size_t(v)];
            if (std::fabs(p.x() - c.x()) > reach || std::fabs(p.y() - c.y()) > reach)
                continue;
            const float d2 = (p - c).lengthSquared();
            if (!(d2 < reach2))
                continue;
            // The heading is that of the last step, not of the seed, so a row may bend gradually:
            // three turns of 30 degrees each pass (0.866 > 0.707) though they add up to 90.
            if (!(QVector2D::dotProduct(heading, directions[size_t(current)][j]) > chainAngleLimit))
                continue;
            if (best < 0 || d2 < bestDistance) {
                best = v;
                bestDistance = d2;
            }
        }
        if (best < 0)
            return;
        if (front)
            chain.insert(chain.begin(), best);
        else
            chain.push_back(best);
        // The vertex is already in the chain at this point, so a chain may end with an edge that
        // was used before. Going on only after a new edge also guarantees an end, even where the
        // row closes into a ring.
        if (!used.insert(edgeKey(current, best)).second)
            return;
        heading = (positions[size_t(best)] - c).normalized();
        previous = current;
        current = best;
    }
}

std::vector<std::vector<int>> PillarGraph::findStraightChains(float reach, std::unordered_set<uint64_t>& used) const
{
    std::vector<std::vector<int>> chains;
    for (int q = 0; q < int(neighbours.size()); ++q)
        for (size_t j = 0; j < neighbours[size_t(q)].size(); ++j) {
            const int r = neighbours[size_t(q)][j];
            if (!used.insert(edgeKey(q, r)).second)
                continue;
            std::vector<int> chain{q, r};
            const QVector2D d = directions[size_t(q)][j];
            extendChain_(chain, true, q, r, -d, reach, used);
            extendChain_(chain, false, r, q, d, reach, used);
            // The edges of a chain dropped here stay in used, so later seeds do not try them
            // again.
            if (chain.size() >= 4)
                chains.push_back(std::move(chain));
        }
    // Longest first; equal lengths keep the order found.
    std::stable_sort(chains.begin(), chains.end(),
                     [](const std::vector<int>& a, const std::vector<int>& b) { return a.size() > b.size(); });
    return chains;
}
