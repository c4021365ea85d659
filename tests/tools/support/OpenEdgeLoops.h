#pragma once

// Holes counted the plain way, apart from the program's code: corners are
// one vertex where their coordinates are equal bit for bit, a triangle with
// two equal corners has no edge, an edge of one triangle is open, chains of
// open edges are pruned from their loose ends inwards, and what is left,
// joined at corners, are the holes.

#include <QVector3D>

#include <array>
#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace OpenEdgeLoops {

// Bit-exact vertex numbers in the order first met.
class Corners
{
public:
    int indexOf(const QVector3D& p)
    {
        std::array<uint32_t, 3> bits;
        const float xyz[3] = {p.x(), p.y(), p.z()};
        std::memcpy(bits.data(), xyz, sizeof xyz);
        return index_.emplace(bits, int(index_.size())).first->second;
    }

private:
    std::map<std::array<uint32_t, 3>, int> index_;
};

using EdgeUses = std::map<std::pair<int, int>, int>;

// Prunes chains of open edges (per vertex its neighbours along them) from
// their loose ends inwards; returns how many edges went.
template <typename Vertex>
int pruneLooseEnds(std::map<Vertex, std::set<Vertex>>& open)
{
    int pruned = 0;
    std::vector<Vertex> ends;
    for (const auto& v : open)
        if (v.second.size() == 1)
            ends.push_back(v.first);
    while (!ends.empty()) {
        const Vertex v = ends.back();
        ends.pop_back();
        if (open[v].size() != 1)
            continue;
        const Vertex w = *open[v].begin();
        open[v].clear();
        open[w].erase(v);
        ++pruned;
        if (open[w].size() == 1)
            ends.push_back(w);
    }
    return pruned;
}

inline int loopsAmong(const EdgeUses& uses)
{
    std::map<int, std::set<int>> open;
    for (const auto& e : uses)
        if (e.second == 1) {
            open[e.first.first].insert(e.first.second);
            open[e.first.second].insert(e.first.first);
        }
    pruneLooseEnds(open);
    int loops = 0;
    std::set<int> reached;
    for (const auto& v : open) {
        if (v.second.empty() || !reached.insert(v.first).second)
            continue;
        ++loops;
        std::vector<int> todo{v.first};
        while (!todo.empty()) {
            const int u = todo.back();
            todo.pop_back();
            for (int w : open[u])
                if (reached.insert(w).second)
                    todo.push_back(w);
        }
    }
    return loops;
}

// Every triangle counts, copies too.
inline int of(const std::vector<QVector3D>& t)
{
    Corners corners;
    EdgeUses uses;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        const int v[3] = {corners.indexOf(t[i]), corners.indexOf(t[i + 1]), corners.indexOf(t[i + 2])};
        if (v[0] == v[1] || v[1] == v[2] || v[2] == v[0])
            continue;
        for (int k = 0; k < 3; ++k)
            ++uses[std::minmax(v[k], v[(k + 1) % 3])];
    }
    return loopsAmong(uses);
}

} // namespace OpenEdgeLoops
