#include "tools/AutoModelRepairSlits.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "core/printerHelper.h"

namespace {

struct OpenEdgeWay
{
    int from, to;
};

quint64 undirectedKey(int a, int b)
{
    return quint64(printerHelper::edgeKey(a, b));
}

// A cell of the grid the edges' starts are sorted into, as one key.
quint64 gridCellKey(long long x, long long y, long long z)
{
    const quint64 mask = (quint64(1) << 21) - 1;
    return ((quint64(x) & mask) << 42) | ((quint64(y) & mask) << 21) | (quint64(z) & mask);
}

long long gridCellOf(float coordinate, float size)
{
    return static_cast<long long>(std::floor(coordinate / size));
}

bool removeLeaving(AutoModelRepairSlits::Leaving& leaving, int from, int to)
{
    const auto it = leaving.find(from);
    if (it == leaving.end())
        return false;
    const auto at = std::find(it->second.begin(), it->second.end(), to);
    if (at == it->second.end())
        return false;
    it->second.erase(at);
    return true;
}

void addLeaving(AutoModelRepairSlits::Leaving& leaving, int from, int to)
{
    std::vector<int>& ways = leaving[from];
    ways.insert(std::upper_bound(ways.begin(), ways.end(), to), to);
}

bool hasLeaving(const AutoModelRepairSlits::Leaving& leaving, int from, int to)
{
    const auto it = leaving.find(from);
    return it != leaving.end() && std::find(it->second.begin(), it->second.end(), to) != it->second.end();
}

} // namespace

AutoModelRepairSlits::AutoModelRepairSlits(const std::vector<QVector3D>& positions, BesideCorner besideCorner,
                                           EdgeTaken taken)
    : positions_(positions), besideCorner_(std::move(besideCorner)), meshHas_(std::move(taken))
{
}

std::vector<AutoModelRepairSlits::Bridge> AutoModelRepairSlits::bridge(Leaving& leaving)
{
    std::vector<Bridge> bridges;
    for (const Candidate& c : findCandidates_(leaving))
        bridgeOne_(c, leaving, bridges);
    return bridges;
}

// Open edge a1 -> a2 and b1 -> b2 (each the way its patch runs) are the two
// sides of one slit when b1 lies by a2 and b2 by a1, no farther apart than
// a share of the edges' length, and the triangle beside each lies beyond its
// edge, away from the other: the gap between them is then where surface is
// missing, not a strip of surface between two holes.
bool AutoModelRepairSlits::isSlit_(int a1, int a2, int b1, int b2, float& width) const
{
    if (a1 == b1 || a1 == b2 || a2 == b1 || a2 == b2)
        return false;
    const QVector3D &pa1 = positions_[size_t(a1)], &pa2 = positions_[size_t(a2)];
    const QVector3D &pb1 = positions_[size_t(b1)], &pb2 = positions_[size_t(b2)];
    const QVector3D alongA = pa2 - pa1, alongB = pb2 - pb1;
    if (QVector3D::dotProduct(alongA, alongB) >= 0.0f)
        return false;
    width = std::max(pa2.distanceToPoint(pb1), pa1.distanceToPoint(pb2));
    if (width > widthShare * std::min(alongA.length(), alongB.length()))
        return false;
    const QVector3D gap = (pb1 + pb2 - pa1 - pa2) * 0.5f;
    return QVector3D::dotProduct(besideCorner_(a1, a2) - pa1, gap) < 0.0f
           && QVector3D::dotProduct(besideCorner_(b1, b2) - pb1, gap) > 0.0f;
}

// Every slit pair, narrowest first (relative to the edges' length).
std::vector<AutoModelRepairSlits::Candidate> AutoModelRepairSlits::findCandidates_(const Leaving& leaving) const
{
    std::vector<OpenEdgeWay> edges;
    float reach = 0.0f;
    for (const auto& start : leaving)
        for (const int to : start.second) {
            edges.push_back({start.first, to});
            reach = std::max(reach, widthShare * positions_[size_t(start.first)].distanceToPoint(positions_[size_t(to)]));
        }
    std::vector<Candidate> found;
    if (edges.empty() || !(reach > 0.0f))
        return found;
    // Cells as wide as the widest slit allowed: b1 lies in a cell next to a2's.
    std::unordered_map<quint64, std::vector<size_t>> startsIn;
    for (size_t e = 0; e < edges.size(); ++e) {
        const QVector3D& p = positions_[size_t(edges[e].from)];
        startsIn[gridCellKey(gridCellOf(p.x(), reach), gridCellOf(p.y(), reach), gridCellOf(p.z(), reach))].push_back(e);
    }
    for (const OpenEdgeWay& a : edges) {
        const QVector3D& end = positions_[size_t(a.to)];
        const long long cx = gridCellOf(end.x(), reach), cy = gridCellOf(end.y(), reach), cz = gridCellOf(end.z(), reach);
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy)
                for (long long dz = -1; dz <= 1; ++dz) {
                    const auto cell = startsIn.find(gridCellKey(cx + dx, cy + dy, cz + dz));
                    if (cell == startsIn.end())
                        continue;
                    for (const size_t e : cell->second) {
                        const OpenEdgeWay& b = edges[e];
                        float width = 0.0f;
                        // Each pair once, from its edge of the smaller start.
                        if (std::make_pair(a.from, a.to) < std::make_pair(b.from, b.to)
                            && isSlit_(a.from, a.to, b.from, b.to, width))
                            found.push_back({a.from, a.to, b.from, b.to, width});
                    }
                }
    }
    std::sort(found.begin(), found.end(), [](const Candidate& x, const Candidate& y) {
        return std::tie(x.width, x.a1, x.a2, x.b1, x.b2) < std::tie(y.width, y.a1, y.a2, y.b1, y.b2);
    });
    return found;
}

// Whether a bridge triangle may run from -> to: it then closes an open edge
// that asks for just that, or makes an edge no mesh triangle has yet.
bool AutoModelRepairSlits::canRun_(int from, int to, const Leaving& leaving) const
{
    return hasLeaving(leaving, from, to) || (!taken_(from, to) && !hasLeaving(leaving, to, from));
}

bool AutoModelRepairSlits::taken_(int a, int b) const
{
    return meshHas_(a, b) || bridged_.count(undirectedKey(a, b)) != 0;
}

bool AutoModelRepairSlits::bridgeOne_(const Candidate& c, Leaving& leaving, std::vector<Bridge>& bridges)
{
    if (!hasLeaving(leaving, c.a1, c.a2) || !hasLeaving(leaving, c.b1, c.b2))
        return false;
    // The sides across the gap, a2 -> b1 and b2 -> a1, and one diagonal.
    if (!canRun_(c.a2, c.b1, leaving) || !canRun_(c.b2, c.a1, leaving))
        return false;
    const float acrossA1 = positions_[size_t(c.a1)].distanceToPoint(positions_[size_t(c.b1)]);
    const float acrossA2 = positions_[size_t(c.a2)].distanceToPoint(positions_[size_t(c.b2)]);
    Bridge made{{c.a1, c.a2, c.b1, c.b2}, {}};
    if (acrossA1 <= acrossA2 && !taken_(c.a1, c.b1))
        made.quad = {{{c.a1, c.a2, c.b1}, {c.b1, c.b2, c.a1}}};
    else if (!taken_(c.a2, c.b2))
        made.quad = {{{c.a1, c.a2, c.b2}, {c.a2, c.b1, c.b2}}};
    else if (!taken_(c.a1, c.b1))
        made.quad = {{{c.a1, c.a2, c.b1}, {c.b1, c.b2, c.a1}}};
    else
        return false;
    removeLeaving(leaving, c.a1, c.a2);
    removeLeaving(leaving, c.b1, c.b2);
    for (const auto& side : {std::make_pair(c.a2, c.b1), std::make_pair(c.b2, c.a1)})
        if (!removeLeaving(leaving, side.first, side.second))
            addLeaving(leaving, side.second, side.first);
    for (const std::array<int, 3>& t : made.quad)
        for (int k = 0; k < 3; ++k)
            bridged_.insert(undirectedKey(t[size_t(k)], t[size_t((k + 1) % 3)]));
    bridges.push_back(made);
    return true;
}
