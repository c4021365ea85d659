#pragma once

#include <QVector3D>

#include <array>
#include <functional>
#include <map>
#include <unordered_set>
#include <vector>

// Finds the slits among the holes of a mesh: two open edges that run close
// beside each other the opposite ways, with the surface of each on its far
// side, as where two pieces of one skin were cut apart or never joined.
// Each such pair is bridged by a quad across the gap, so that the hole fill
// afterwards closes what is left (the rims of the joined pieces) instead of
// laying a lid over each piece on its own.
class AutoModelRepairSlits
{
public:
    // Per vertex, the open edges leaving it the way a patch must run them.
    using Leaving = std::map<int, std::vector<int>>;
    // Whether the mesh, or a patch added before, has an edge between the two.
    using EdgeTaken = std::function<bool(int, int)>;
    // The corner off an open edge of the triangle beside it.
    using BesideCorner = std::function<QVector3D(int, int)>;
    // A bridge: its outline a1 a2 b1 b2 (each side the way the bridge runs
    // it) and the two triangles it is cut into.
    struct Bridge
    {
        std::array<int, 4> outline;
        std::array<std::array<int, 3>, 2> quad;
    };

    // The ends of a slit may lie this far apart, as a share of the shorter
    // of its two edges.
    static constexpr float widthShare = 0.25f;

    AutoModelRepairSlits(const std::vector<QVector3D>& positions, BesideCorner besideCorner, EdgeTaken taken);

    // Bridges every slit found among `leaving`: takes the two edges of each
    // out and puts the quad's open sides in. Returns the quads, each
    // triangle running the way its patch edges ask for.
    std::vector<Bridge> bridge(Leaving& leaving);

private:
    struct Candidate
    {
        int a1, a2, b1, b2;
        float width;
    };
    std::vector<Candidate> findCandidates_(const Leaving& leaving) const;
    bool isSlit_(int a1, int a2, int b1, int b2, float& width) const;
    bool bridgeOne_(const Candidate& c, Leaving& leaving, std::vector<Bridge>& bridges);
    bool canRun_(int from, int to, const Leaving& leaving) const;
    bool taken_(int a, int b) const;

    const std::vector<QVector3D>& positions_;
    BesideCorner besideCorner_;
    EdgeTaken meshHas_;
    // The edges of the bridges made so far.
    std::unordered_set<quint64> bridged_;
};
