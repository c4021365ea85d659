#include "tools/AutoModelRepairTopology.h"

#include <algorithm>
#include <unordered_map>

#include "core/MeshTopology.h"
#include "core/VertexKey.h"

namespace {

// Union of vertices joined by open edges, on dense numbers of their own.
class Joins
{
public:
    int numberOf(int vertex)
    {
        const auto found = number_.emplace(vertex, int(parent_.size()));
        if (found.second)
            parent_.push_back(found.first->second);
        return found.first->second;
    }
    int root(int n)
    {
        while (parent_[size_t(n)] != n) {
            parent_[size_t(n)] = parent_[size_t(parent_[size_t(n)])];
            n = parent_[size_t(n)];
        }
        return n;
    }
    void join(int a, int b) { parent_[size_t(root(a))] = root(b); }
    size_t size() const { return parent_.size(); }

private:
    std::unordered_map<int, int> number_;
    std::vector<int> parent_;
};

} // namespace

// MeshTopology::build keeps removed slots; here they must not count, or a
// repaired mesh not yet finalized would show every reversed triangle twice.
// A triangle with two equal corners is left out too (and left in the mesh as
// it is): it has no area and no side, yet would stand twice on its one real
// edge, which then looked non-manifold and kept the hole along it open.
void AutoModelRepairTopology::build(MeshTopology& topology, ElementMesh& mesh)
{
    topology.buildLive(&mesh);
    topology.vertexIndex = QHash<VertexKey, int>();
    std::vector<TopologyTriangle>& triangles = topology.triangles;
    triangles.erase(std::remove_if(triangles.begin(), triangles.end(),
                                   [](const TopologyTriangle& t) {
                                       return t.v[0] == t.v[1] || t.v[1] == t.v[2] || t.v[2] == t.v[0];
                                   }),
                    triangles.end());
}

std::vector<std::vector<quint64>> AutoModelRepairTopology::holesAmong(std::vector<quint64> openEdges)
{
    std::sort(openEdges.begin(), openEdges.end());
    openEdges.erase(std::unique(openEdges.begin(), openEdges.end()), openEdges.end());
    Joins joins;
    std::vector<std::pair<int, int>> ends;
    ends.reserve(openEdges.size());
    for (const quint64 key : openEdges) {
        const int a = joins.numberOf(int(quint32(key >> 32)));
        const int b = joins.numberOf(int(quint32(key & 0xffffffffu)));
        ends.emplace_back(a, b);
        joins.join(a, b);
    }
    // Per joined set: its edges and its vertices. A connected set of edges
    // with as many edges as vertices or more holds a loop; with fewer it is
    // a tree of chains that run out.
    std::vector<int> edgesOf(joins.size(), 0), verticesOf(joins.size(), 0);
    for (size_t n = 0; n < joins.size(); ++n)
        ++verticesOf[size_t(joins.root(int(n)))];
    for (const auto& e : ends)
        ++edgesOf[size_t(joins.root(e.first))];
    std::vector<int> holeOfRoot(joins.size(), -1);
    std::vector<std::vector<quint64>> holes;
    for (size_t i = 0; i < openEdges.size(); ++i) {
        const int r = joins.root(ends[i].first);
        if (edgesOf[size_t(r)] < verticesOf[size_t(r)])
            continue;
        if (holeOfRoot[size_t(r)] < 0) {
            holeOfRoot[size_t(r)] = int(holes.size());
            holes.emplace_back();
        }
        holes[size_t(holeOfRoot[size_t(r)])].push_back(openEdges[i]);
    }
    return holes;
}
