// Holes without area in the kept triangles: a side of one triangle with the
// sides of others along it, their shared corners on that side.
#include "geometry/TrisBoolOp.h"

#include <algorithm>
#include <unordered_map>

#include "geometry/ParallelChunks.h"
#include "geometry/TrisBoolOpSteps.h"
#include "geometry/TrisBoolOpEdge.h"
#include "geometry/TrisBoolOpMath.h"
#include "geometry/TrisBoolOpTri.h"

void TrisBoolOp::countLoadedEdges_()
{
    loadedEdgeCounts_.assign(edges_.size(), 0);
    const SideEdgeList sides =
        sideEdges_(inputTriangleCount_, [this](size_t i) -> const int* { return triangles_[i]->v; });
    // Counted on the threads: a count does not depend on the order.
    ParallelChunks::run(sides.size(), [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            for (int32_t edge : sides[i])
                __atomic_fetch_add(&loadedEdgeCounts_[size_t(edge)], 1, __ATOMIC_RELAXED);
    });
    // The border of a loaded part runs along sides of the mesh's own
    // triangles, between its own corners. A side with a corner the run made
    // lies where faces of both meshes in one plane were cut, against a
    // neighbour of one mesh that kept the whole side: a hole without area
    // to close, not a border to leave open.
    ParallelChunks::run(loadedEdgeCounts_.size(), [&](size_t, size_t begin, size_t end) {
        for (size_t e = begin; e < end; ++e)
            if (loadedEdgeCounts_[e] == 1 &&
                (inputWorkVertex_[size_t(edges_[e]->v0)] < 0 || inputWorkVertex_[size_t(edges_[e]->v1)] < 0))
                loadedEdgeCounts_[e] = 0;
    });
    unborderFlatTriangles_();
}

void TrisBoolOp::unborderFlatTriangles_()
{
    // A triangle of a mesh whose corners lie on one line on the grid is not
    // loaded, and its three sides each keep one loaded triangle: they are
    // no border, but a hole without area between its neighbours.
    // The few border sides of millions of edges are found on the threads.
    std::unordered_map<int, std::vector<int>> onceAround;
    for (size_t e : TrisBoolOpSteps::itemsInOrder(loadedEdgeCounts_.size(),
                                                   [this](size_t e) { return loadedEdgeCounts_[e] == 1; })) {
        onceAround[edges_[e]->v0].push_back(edges_[e]->v1);
        onceAround[edges_[e]->v1].push_back(edges_[e]->v0);
    }
    std::vector<int> flatSides;
    for (const auto& [from, ends] : onceAround)
        for (int to : ends)
            for (int middle : ends) {
                const int third = edgeIndex(middle, to);
                if (middle != to && third >= 0 && size_t(third) < loadedEdgeCounts_.size() &&
                    loadedEdgeCounts_[size_t(third)] == 1 &&
                    TrisBoolOpMath::strictlyBetween(intVertices_[size_t(from)], intVertices_[size_t(middle)],
                                                    intVertices_[size_t(to)]))
                    flatSides.insert(flatSides.end(), {edgeIndex(from, to), edgeIndex(from, middle), third});
            }
    for (int e : flatSides)
        loadedEdgeCounts_[size_t(e)] = 0;
}

bool TrisBoolOp::openInResult_(size_t edge) const
{
    // Openings the loaded part already had, such as its cut-off border, stay.
    return resultEdgeCounts_[edge] == 1 && (edge >= loadedEdgeCounts_.size() || loadedEdgeCounts_[edge] != 1);
}

std::vector<int> TrisBoolOp::openPathAlong_(int from, int to, const std::unordered_map<int, std::vector<int>>& openAround) const
{
    const Vec3i& a = intVertices_[size_t(from)];
    const Vec3i& b = intVertices_[size_t(to)];
    std::vector<int> path;
    int at = from;
    while (path.size() < 64) {
        const auto found = openAround.find(at);
        if (found == openAround.end())
            return {};
        int next = -1;
        for (int n : found->second) {
            if (at != from && n == to) {
                path.push_back(to);
                return path;
            }
            if (n != to && std::find(path.begin(), path.end(), n) == path.end() &&
                TrisBoolOpMath::strictlyBetween(a, intVertices_[size_t(n)], b) &&
                TrisBoolOpMath::strictlyBetween(intVertices_[size_t(at)], intVertices_[size_t(n)], b))
                next = n;
        }
        if (next < 0)
            return {};
        path.push_back(next);
        at = next;
    }
    return {};
}

int TrisBoolOp::openSpikeAlong_(int from, int to, const std::unordered_map<int, std::vector<int>>& openAround) const
{
    const Vec3i& a = intVertices_[size_t(from)];
    const Vec3i& b = intVertices_[size_t(to)];
    for (int end : {from, to}) {
        const auto found = openAround.find(end);
        if (found == openAround.end())
            continue;
        for (int n : found->second)
            if (n != from && n != to && TrisBoolOpMath::strictlyBetween(a, intVertices_[size_t(n)], b))
                return n;
    }
    return -1;
}

bool TrisBoolOp::splitAtSliverHoles_(std::vector<TrisBoolOpPinches::Piece>& pieces)
{
    std::vector<std::pair<int, size_t>> openSides; // edge, piece
    std::unordered_map<int, std::vector<int>> openAround;
    const SideEdgeList sides = sideEdges_(pieces.size(), [&pieces](size_t i) {
        return pieces[i].removed ? nullptr : pieces[i].v.data();
    });
    // The open sides are few: found on the threads, in the pieces' order.
    const auto open = [&](size_t side) {
        return !pieces[side / 3].removed && openInResult_(size_t(sides[side / 3][side % 3]));
    };
    for (size_t side : TrisBoolOpSteps::itemsInOrder(3 * pieces.size(), open)) {
        const size_t i = side / 3, k = side % 3;
        const int from = pieces[i].v[k], to = pieces[i].v[(k + 1) % 3];
        openSides.emplace_back(sides[i][k], i);
        openAround[from].push_back(to);
        openAround[to].push_back(from);
    }
    bool split = false;
    for (const auto& [e, i] : openSides) {
        if (pieces[i].removed)
            continue;
        const std::array<int, 3> v = pieces[i].v;
        int side = 0;
        while (edgeIndex(v[size_t(side)], v[size_t((side + 1) % 3)]) != e)
            ++side;
        const int from = v[size_t(side)], to = v[size_t((side + 1) % 3)], apex = v[size_t((side + 2) % 3)];
        std::vector<int> path = openPathAlong_(from, to, openAround);
        if (path.empty()) {
            const int spike = openSpikeAlong_(from, to, openAround);
            if (spike < 0)
                continue;
            path = {spike, to};
        }
        // The side gets the corners of the others along it, so each of
        // their sides has a partner.
        pieces[i].removed = true;
        int previous = from;
        for (int corner : path) {
            pieces.push_back(TrisBoolOpPinches::Piece{{previous, corner, apex}, pieces[i].mesh});
            previous = corner;
        }
        split = true;
    }
    return split;
}
