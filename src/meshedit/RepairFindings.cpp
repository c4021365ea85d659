/*
 * Sorts the faults of an indexed mesh into duplicate faces, bad edges, holes and small shells, and
 * lists each kind as number strings. The passes share triangleStatus and depend on their order:
 * duplicates are marked first, because the bad edge count and the shell walk both pass over them.
 * The hole search reads only the edges' face counts. The lists are filled last, from the finished
 * groups.
 */
#include "meshedit/RepairFindings.h"

#include "core/ReleaseStorage.h"

#include <QVector3D>

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <unordered_set>

#include "geometry/ModelStruct.h"
#include "tools/AutoModelRepairTopology.h"

namespace {

constexpr uint8_t badEdgeState = 4;

void addNeighbour(std::unordered_map<int32_t, std::vector<int32_t>>& graph, int32_t a, int32_t b)
{
    graph[a].push_back(b);
    graph[b].push_back(a);
}

} // namespace

void RepairFindings::clear()
{
    releaseStorage(triangleStatus);
    releaseStorage(badEdgeGroups);
    releaseStorage(holeEdgeGroups);
    releaseStorage(smallShells);
    surfaceItems.clear();
    edgeItems.clear();
    holeItems.clear();
    shellItems.clear();
}

void RepairFindings::inspect(ModelStruct& mesh)
{
    clear();
    // One entry per triangle, so that the triangle numbers in an edge's tris index it directly.
    triangleStatus.assign(mesh.triangles.size(), Intact);
    findDuplicatesAndBadEdges_(mesh);
    findHoles_(mesh);
    findSmallShells_(mesh);
    fillItems_();
}

void RepairFindings::findDuplicatesAndBadEdges_(ModelStruct& mesh)
{
    // A later face on an edge with the same opposite vertex repeats an earlier one.
    for (auto& entry : mesh.edges) {
        // Entry i of opposite and entry i of tris belong to the same face. With opposites 7, 9, 7
        // the pair i = 0, j = 2 matches, so tris[2] becomes a duplicate and tris[0] keeps its
        // status.
        const ModelStructEdge& edge = *entry.second;
        for (size_t i = 0; i < edge.opposite.size(); ++i)
            for (size_t j = i + 1; j < edge.opposite.size(); ++j)
                if (edge.opposite[i] == edge.opposite[j])
                    triangleStatus[size_t(edge.tris[j])] = Duplicate;
    }
    std::unordered_map<int32_t, std::vector<int32_t>> graph;
    std::vector<int32_t> graphOrder;
    for (auto& entry : mesh.edges) {
        ModelStructEdge& edge = *entry.second;
        // Needs the loop above to have run over the whole mesh, since a face can be marked through
        // another of its edges. Three faces with one duplicate among them count as two and pass; a
        // lone face counts one and makes the edge bad.
        const int intact = int(std::count_if(edge.tris.begin(), edge.tris.end(), [&](int32_t t) {
            return triangleStatus[size_t(t)] == Intact;
        }));
        if (intact == 2)
            continue;
        edge.state = badEdgeState;
        // The key carries one vertex in its upper 32 bits and the other in its lower:
        // 0x0000000500000009 gives 5 and 9.
        const int32_t a = int32_t(entry.first >> 32);
        const int32_t b = int32_t(entry.first & 0xffffffffu);
        // Must come before addNeighbour, which creates the graph entries: a vertex enters the
        // order only while it has none, so it is listed once.
        for (int32_t v : {a, b})
            if (!graph.count(v))
                graphOrder.push_back(v);
        addNeighbour(graph, a, b);
    }
    // Hash order would make the group numbers differ between runs.
    std::sort(graphOrder.begin(), graphOrder.end());
    std::unordered_set<int32_t> visited;
    for (int32_t start : graphOrder) {
        // A vertex reached from an earlier start already belongs to a group, so each group is one
        // connected set of bad edges, joined through shared vertices.
        if (!visited.insert(start).second)
            continue;
        std::vector<uint64_t> group;
        std::unordered_set<uint64_t> seen;
        std::deque<int32_t> queue{start};
        while (!queue.empty()) {
            const int32_t u = queue.front();
            queue.pop_front();
            for (int32_t v : graph[u]) {
                const uint64_t key = ModelStruct::edgeKey(u, v);
                if (seen.insert(key).second)
                    group.push_back(key);
                if (visited.insert(v).second)
                    queue.push_back(v);
            }
        }
        badEdgeGroups.push_back(std::move(group));
    }
}

// Every triangle counts here, copies too: the repair runs along an edge
// that a copy doubles as along any edge of two triangles.
void RepairFindings::findHoles_(const ModelStruct& mesh)
{
    std::vector<quint64> openEdges;
    for (const auto& entry : mesh.edges)
        if (AutoModelRepairTopology::isOpen(entry.second->tris.size()))
            openEdges.push_back(entry.first);
    // Copied by range because quint64 and uint64_t can be distinct types of the same width, and
    // then the vectors do not convert.
    for (std::vector<quint64>& hole : AutoModelRepairTopology::holesAmong(std::move(openEdges)))
        holeEdgeGroups.emplace_back(hole.begin(), hole.end());
}

void RepairFindings::findSmallShells_(const ModelStruct& mesh)
{
    const size_t count = mesh.triangles.size();
    for (size_t start = 0; start < count; ++start) {
        if (triangleStatus[start] != Intact)
            continue;
        std::vector<int> reached{int(start)};
        triangleStatus[start] = Visited;
        // The list is both queue and result. It grows while it is read, so it is walked by index
        // and not by iterator.
        for (size_t q = 0; q < reached.size(); ++q) {
            const int32_t* idx = &mesh.triangleIndices[size_t(reached[q]) * 3];
            for (int k = 0; k < 3; ++k) {
                const auto edge = mesh.edges.find(ModelStruct::edgeKey(idx[k], idx[(k + 1) % 3]));
                if (edge == mesh.edges.end())
                    continue;
                for (int32_t t : edge->second->tris)
                    if (triangleStatus[size_t(t)] == Intact) {
                        triangleStatus[size_t(t)] = Visited;
                        reached.push_back(t);
                    }
            }
        }
        // Reversed bounds, so that the first corner sets both of them.
        QVector3D lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
        for (int t : reached)
            for (const QVector3D& c : mesh.triangles[size_t(t)].corners)
                for (int axis = 0; axis < 3; ++axis) {
                    lo[axis] = std::min(lo[axis], c[axis]);
                    hi[axis] = std::max(hi[axis], c[axis]);
                }
        const QVector3D extent = hi - lo;
        // Strictly smaller on all three axes: a flat shell of 0.1 by 0.1 that is 0.5 long is not
        // listed.
        if (extent.x() < smallShellExtent && extent.y() < smallShellExtent && extent.z() < smallShellExtent)
            smallShells.push_back(std::move(reached));
    }
    // The walk's own mark must not outlast it; duplicates were never overwritten and stay.
    for (uint8_t& status : triangleStatus)
        if (status == Visited)
            status = Intact;
}

void RepairFindings::fillItems_()
{
    // Duplicates share the single item 0 however many there are. The other lists hold one item per
    // group, its text being the group's index: three holes give 0, 1 and 2.
    if (std::find(triangleStatus.begin(), triangleStatus.end(), Duplicate) != triangleStatus.end())
        surfaceItems << QStringLiteral("0");
    for (size_t i = 0; i < badEdgeGroups.size(); ++i)
        edgeItems << QString::number(i);
    for (size_t i = 0; i < holeEdgeGroups.size(); ++i)
        holeItems << QString::number(i);
    for (size_t i = 0; i < smallShells.size(); ++i)
        shellItems << QString::number(i);
}
