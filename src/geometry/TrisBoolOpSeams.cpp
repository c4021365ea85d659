// Closing of open edge loops that the kept triangles leave along the seams.
#include "geometry/TrisBoolOp.h"

#include <deque>

#include "core/printerHelper.h"
#include "geometry/TrisBoolOpEdge.h"
#include "geometry/TrisBoolOpMath.h"
#include "geometry/TrisBoolOpTri.h"

void TrisBoolOp::fillOpenEdges_()
{
    std::vector<int32_t> inputCounts(resultEdgeCounts_.size(), 0);
    for (size_t i = 0; i < inputTriangleCount_; ++i)
        for (int k = 0; k < 3; ++k)
            ++inputCounts[size_t(edgeIndex(triangles_[i]->v[k], triangles_[i]->v[(k + 1) % 3]))];
    Graph open;
    for (size_t e = 0; e < resultEdgeCounts_.size(); ++e) {
        // Openings the loaded part already had, such as its cut-off border.
        if (resultEdgeCounts_[e] != 1 || inputCounts[e] == 1)
            continue;
        const TrisBoolOpEdge& edge = *edges_[e];
        open[edge.v0].insert(edge.v1);
        open[edge.v1].insert(edge.v0);
    }
    std::set<int> visited;
    for (const auto& entry : open)
        if (!visited.count(entry.first))
            fillLoop_(entry.first, open, visited);
}

void TrisBoolOp::fillLoop_(int start, Graph& open, std::set<int>& visited)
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
    std::vector<Vec2i> corners;
    std::map<int64_t, int> keyToVertex;
    if (!TrisBoolOpMath::isZero(average)) {
        std::map<int, Vec2i> vertexToKey;
        projectVertices_(loop, average, keyToVertex, vertexToKey);
        triangulateEdges_(loopEdges, vertexToKey, corners);
    }
    if (corners.empty()) {
        clipTwoNeighbours_(loopGraph, averageNormal);
        return;
    }
    std::unordered_map<int64_t, int> localCounts;
    for (const auto& [a, b] : loopEdges)
        localCounts[printerHelper::edgeKey(a, b)] = 1;
    for (const TrisBoolOpSlivers::Corners& v : mappedPieces_(corners, keyToVertex)) {
        for (int c = 0; c < 3; ++c)
            ++localCounts[printerHelper::edgeKey(v[c], v[(c + 1) % 3])];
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
    clipTwoNeighbours_(rest, averageNormal);
}

void TrisBoolOp::clipTwoNeighbours_(Graph& graph, const Vec3d& averageNormal)
{
    for (;;) {
        auto it = graph.begin();
        while (it != graph.end() && it->second.size() != 2)
            ++it;
        if (it == graph.end())
            return;
        const int v = it->first;
        const int a = *it->second.begin();
        const int b = *std::next(it->second.begin());
        const Vec3d pv = Vec3d::fromPoint3i(intVertices_[size_t(v)]);
        const Vec3d pa = Vec3d::fromPoint3i(intVertices_[size_t(a)]);
        const Vec3d pb = Vec3d::fromPoint3i(intVertices_[size_t(b)]);
        int64_t normal[3];
        TrisBoolOpMath::triangleNormal(intVertices_[size_t(v)], intVertices_[size_t(a)],
                                       intVertices_[size_t(b)], normal);
        if (!TrisBoolOpMath::isZero(normal)) {
            const Vec3d n = Vec3d::cross(pa - pv, pb - pa);
            if (Vec3d::dot(n, averageNormal) < 0)
                appendResult_(b, a, v);
            else
                appendResult_(v, a, b);
        }
        graph.erase(it);
        graph[a].erase(v);
        graph[b].erase(v);
        graph[a].insert(b);
        graph[b].insert(a);
    }
}
