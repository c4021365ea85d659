// Closing of open edge loops that the kept triangles leave along the seams.
#include "geometry/TrisBoolOp.h"

#include <algorithm>
#include <deque>

#include "core/printerHelper.h"
#include "geometry/TrisBoolOpSteps.h"
#include "geometry/TrisBoolOpEdge.h"
#include "geometry/TrisBoolOpMath.h"
#include "geometry/TrisBoolOpTri.h"

size_t TrisBoolOp::fillOpenEdges_()
{
    if (loadedEdgeCounts_.empty())
        countLoadedEdges_();
    // The open edges are few: found on the threads, in the edges' order.
    Graph open;
    for (size_t e : TrisBoolOpSteps::itemsInOrder(resultEdgeCounts_.size(), [this](size_t e) { return openInResult_(e); })) {
        const TrisBoolOpEdge& edge = *edges_[e];
        open[edge.v0].insert(edge.v1);
        open[edge.v1].insert(edge.v0);
    }
    std::set<int> visited;
    size_t leftOpen = 0;
    for (const auto& entry : open)
        if (!visited.count(entry.first))
            leftOpen += fillLoop_(entry.first, open, visited);
    return leftOpen;
}

size_t TrisBoolOp::fillLoop_(int start, Graph& open, std::set<int>& visited)
{
    std::vector<int> loop{start};
    std::vector<std::pair<int, int>> loopEdges;
    int64_t sum[3] = {0, 0, 0};
    int64_t count = 0;
    std::deque<int> queue{start};
    visited.insert(start);
    while (!queue.empty()) {
        const int i = queue.front();
        queue.pop_front();
        for (int j : open[i]) {
            TrisBoolOpEdge& edge = *edges_[size_t(edgeIndex(i, j))];
            if (edge.classBits & SeamMark)
                continue;
            edge.classBits |= SeamMark;
            loopEdges.emplace_back(i, j);
            if (visited.insert(j).second) {
                loop.push_back(j);
                queue.push_back(j);
            }
            for (int32_t t : edge.triangles) {
                const TrisBoolOpTri& tri = *triangles_[size_t(t)];
                if (tri.classValue == Replaced ||
                    (tri.mask == BothMeshes && tri.orientation[0] != tri.orientation[1]))
                    continue;
                for (int k = 0; k < 3; ++k)
                    sum[k] += tri.normal[k];
                ++count;
            }
        }
    }
    int64_t average[3] = {0, 0, 0};
    if (count > 0)
        for (int k = 0; k < 3; ++k)
            average[k] = sum[k] / count;
    // Without a plane to project on, the loop is closed by clipping alone.
    const Vec3d averageNormal{double(average[0]), double(average[1]), double(average[2])};
    Graph loopGraph;
    for (const auto& [a, b] : loopEdges) {
        loopGraph[a].insert(b);
        loopGraph[b].insert(a);
    }
    // How the kept triangles run along the loop: the fill runs the other way.
    DirectedSides runs;
    for (const auto& [a, b] : loopEdges) {
        const int e = edgeIndex(a, b);
        const bool fromV0 = resultEdgeRuns_[size_t(e)] > 0;
        runs.emplace(fromV0 ? edges_[size_t(e)]->v0 : edges_[size_t(e)]->v1,
                     fromV0 ? edges_[size_t(e)]->v1 : edges_[size_t(e)]->v0);
    }
    std::vector<Vec2i> corners;
    std::map<int64_t, int> keyToVertex;
    if (!TrisBoolOpMath::isZero(average)) {
        std::map<int, Vec2i> vertexToKey;
        projectVertices_(loop, average, keyToVertex, vertexToKey);
        triangulateEdges_(loopEdges, vertexToKey, corners);
    }
    if (corners.empty())
        return clipTwoNeighbours_(loopGraph, averageNormal, runs);
    std::unordered_map<int64_t, int> localCounts;
    for (const auto& [a, b] : loopEdges)
        localCounts[printerHelper::edgeKey(a, b)] = 1;
    std::vector<TrisBoolOpSlivers::Corners> fill = mappedPieces_(corners, keyToVertex);
    windAgainstBorder_(fill, runs);
    for (const TrisBoolOpSlivers::Corners& v : fill) {
        for (int c = 0; c < 3; ++c) {
            ++localCounts[printerHelper::edgeKey(v[c], v[(c + 1) % 3])];
            runs.emplace(v[c], v[(c + 1) % 3]);
        }
        int64_t normal[3];
        TrisBoolOpMath::triangleNormal(intVertices_[size_t(v[0])], intVertices_[size_t(v[1])],
                                       intVertices_[size_t(v[2])], normal);
        if (!TrisBoolOpMath::isZero(normal))
            appendResult_(v[0], v[1], v[2]);
    }
    Graph rest;
    for (const auto& [key, n] : localCounts) {
        if (n != 1)
            continue;
        int a, b;
        printerHelper::unpackIntPair(key, a, b);
        rest[a].insert(b);
        rest[b].insert(a);
    }
    return clipTwoNeighbours_(rest, averageNormal, runs);
}

void TrisBoolOp::windAgainstBorder_(std::vector<TrisBoolOpSlivers::Corners>& fill, const DirectedSides& runs) const
{
    // The pieces of one planar triangulation all turn the same way, and the
    // plane's normal, an average over triangles of both meshes on the loop,
    // can face either way where the two surfaces nearly coincide.
    int along = 0, against = 0;
    for (const TrisBoolOpSlivers::Corners& v : fill)
        for (int c = 0; c < 3; ++c) {
            along += runs.count({v[c], v[(c + 1) % 3]}) > 0;
            against += runs.count({v[(c + 1) % 3], v[c]}) > 0;
        }
    if (along > against)
        for (TrisBoolOpSlivers::Corners& v : fill)
            std::swap(v[0], v[2]);
}

size_t TrisBoolOp::clipTwoNeighbours_(Graph& graph, const Vec3d& averageNormal, DirectedSides& runs)
{
    // Sides of the graph that a clipped triangle's third side lies on: the
    // last two corners of a loop stay joined by one, and it is closed.
    std::set<std::pair<int, int>> coveredSides;
    for (;;) {
        auto it = graph.begin();
        while (it != graph.end() && it->second.size() != 2)
            ++it;
        if (it == graph.end())
            break;
        const int v = it->first;
        const int a = *it->second.begin();
        const int b = *std::next(it->second.begin());
        const Vec3d pv = Vec3d::fromPoint3i(intVertices_[size_t(v)]);
        const Vec3d pa = Vec3d::fromPoint3i(intVertices_[size_t(a)]);
        const Vec3d pb = Vec3d::fromPoint3i(intVertices_[size_t(b)]);
        int64_t normal[3];
        TrisBoolOpMath::triangleNormal(intVertices_[size_t(v)], intVertices_[size_t(a)],
                                       intVertices_[size_t(b)], normal);
        const bool hasArea = !TrisBoolOpMath::isZero(normal);
        if (hasArea) {
            // Against the surface around it where that runs one way through
            // v, else by the loop's plane.
            bool forward = Vec3d::dot(Vec3d::cross(pa - pv, pb - pa), averageNormal) >= 0;
            if (runs.count({a, v}) && runs.count({v, b}))
                forward = true;
            else if (runs.count({v, a}) && runs.count({b, v}))
                forward = false;
            if (forward) {
                appendResult_(v, a, b);
                runs.emplace(a, b);
            } else {
                appendResult_(b, a, v);
                runs.emplace(b, a);
            }
        }
        graph.erase(it);
        graph[a].erase(v);
        graph[b].erase(v);
        // Three corners in a line leave a hole without area, not a cover.
        if (hasArea && graph[a].count(b))
            coveredSides.insert(std::minmax(a, b));
        graph[a].insert(b);
        graph[b].insert(a);
    }
    size_t leftOpen = 0;
    for (const auto& [vertex, neighbours] : graph)
        for (int other : neighbours)
            leftOpen += vertex < other && !coveredSides.count({vertex, other});
    return leftOpen;
}
