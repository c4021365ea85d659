#pragma once

// Whether the triangles a repair added pass through the mesh they were added
// to: a patch that runs through another part of the surface makes a solid
// that intersects itself, which a printer's slicer fills wrongly. Checked
// apart from the repair's own geometry, by exact-sign tests in doubles on
// a grid of boxes.

#include <QVector3D>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "support/MeshGenerators.h"

namespace PatchCrossings {

using MeshGenerators::TriangleList;

namespace detail {

using Point = std::tuple<float, float, float>;
using Key = std::array<Point, 3>;

inline Point pointOf(const QVector3D& v)
{
    return {v.x(), v.y(), v.z()};
}

// The same three corners in any order and either way round: a repair may
// turn a triangle over, which adds nothing.
inline Key keyOf(const QVector3D* c)
{
    Key k{pointOf(c[0]), pointOf(c[1]), pointOf(c[2])};
    std::sort(k.begin(), k.end());
    return k;
}

inline int orient(const QVector3D& a, const QVector3D& b, const QVector3D& c, const QVector3D& d)
{
    const double ax = double(a.x()) - d.x(), ay = double(a.y()) - d.y(), az = double(a.z()) - d.z();
    const double bx = double(b.x()) - d.x(), by = double(b.y()) - d.y(), bz = double(b.z()) - d.z();
    const double cx = double(c.x()) - d.x(), cy = double(c.y()) - d.y(), cz = double(c.z()) - d.z();
    const double det = ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx);
    return (det > 0) - (det < 0);
}

// The segment pq passes through the inside of triangle t, its ends strictly
// on the two sides of t's plane.
inline bool segmentPierces(const QVector3D& p, const QVector3D& q, const QVector3D* t)
{
    const int sp = orient(t[0], t[1], t[2], p), sq = orient(t[0], t[1], t[2], q);
    if (sp == 0 || sq == 0 || sp == sq)
        return false;
    const int s0 = orient(p, q, t[0], t[1]), s1 = orient(p, q, t[1], t[2]), s2 = orient(p, q, t[2], t[0]);
    return s0 != 0 && s0 == s1 && s1 == s2;
}

inline bool trianglesCross(const QVector3D* a, const QVector3D* b)
{
    for (int k = 0; k < 3; ++k)
        if (segmentPierces(a[k], a[(k + 1) % 3], b) || segmentPierces(b[k], b[(k + 1) % 3], a))
            return true;
    return false;
}

inline bool shareCorner(const QVector3D* a, const QVector3D* b)
{
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            if (a[i] == b[k])
                return true;
    return false;
}


// A grid of boxes over a triangle list, for the triangles near another.
class Grid
{
public:
    explicit Grid(const TriangleList& t) : t_(t)
    {
        if (t.empty())
            return;
        lo_ = t[0];
        double edges = 0;
        for (size_t i = 0; i < t.size(); ++i) {
            for (int k = 0; k < 3; ++k)
                lo_[k] = std::min(lo_[k], t[i][k]);
            edges += double((t[i] - t[i % 3 == 2 ? i - 2 : i + 1]).length());
        }
        cell_ = std::max(float(2.0 * edges / double(t.size())), 1e-6f);
        for (size_t i = 0; i + 2 < t.size(); i += 3)
            forCells_(&t[i], [&](const std::array<int, 3>& c) { cells_[c].push_back(i); });
    }

    // Offsets into the list of the triangles near triangle c.
    std::vector<size_t> near(const QVector3D* c) const
    {
        std::vector<size_t> out;
        if (t_.empty())
            return out;
        forCells_(c, [&](const std::array<int, 3>& cell) {
            const auto found = cells_.find(cell);
            if (found != cells_.end())
                out.insert(out.end(), found->second.begin(), found->second.end());
        });
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

private:
    template <typename Visit>
    void forCells_(const QVector3D* c, Visit visit) const
    {
        std::array<int, 3> from, to;
        for (int k = 0; k < 3; ++k) {
            from[size_t(k)] = int(std::floor((std::min({c[0][k], c[1][k], c[2][k]}) - lo_[k]) / cell_));
            to[size_t(k)] = int(std::floor((std::max({c[0][k], c[1][k], c[2][k]}) - lo_[k]) / cell_));
        }
        for (int x = from[0]; x <= to[0]; ++x)
            for (int y = from[1]; y <= to[1]; ++y)
                for (int z = from[2]; z <= to[2]; ++z)
                    visit({x, y, z});
    }

    const TriangleList& t_;
    QVector3D lo_;
    float cell_ = 1.0f;
    std::map<std::array<int, 3>, std::vector<size_t>> cells_;
};

// Offsets into `after` of the triangles `before` did not have.
inline std::vector<size_t> addedTriangles(const TriangleList& before, const TriangleList& after)
{
    std::map<Key, int> old;
    for (size_t i = 0; i + 2 < before.size(); i += 3)
        ++old[keyOf(&before[i])];
    std::vector<size_t> added;
    for (size_t i = 0; i + 2 < after.size(); i += 3) {
        const auto found = old.find(keyOf(&after[i]));
        if (found != old.end() && found->second > 0)
            --found->second;
        else
            added.push_back(i);
    }
    return added;
}

// The offsets of the triangles of the grid's list that triangle c passes
// through and shares no corner with.
inline std::vector<size_t> crossedBy(const Grid& grid, const TriangleList& t, const QVector3D* c)
{
    std::vector<size_t> crossed = grid.near(c);
    crossed.erase(std::remove_if(crossed.begin(), crossed.end(),
                                 [&](size_t b) { return shareCorner(c, &t[b]) || !trianglesCross(c, &t[b]); }),
                  crossed.end());
    return crossed;
}

// Whether triangle c passes through a triangle of the grid's list it shares
// no corner with.
inline bool crossesAny(const Grid& grid, const TriangleList& t, const QVector3D* c)
{
    return !crossedBy(grid, t, c).empty();
}

using Edge = std::pair<Point, Point>;

inline Edge edgeOf(const QVector3D& a, const QVector3D& b)
{
    return std::minmax(pointOf(a), pointOf(b));
}

inline size_t rootOf(std::vector<size_t>& parent, size_t i)
{
    while (parent[i] != i)
        i = parent[i] = parent[parent[i]];
    return i;
}

// The added triangles joined into holes: two that share an edge close the
// same one (a bridge across a slit joins the fills of its two sides).
// Returns per added triangle its hole's number.
inline std::vector<size_t> holesOf(const TriangleList& after, const std::vector<size_t>& added)
{
    std::vector<size_t> parent(added.size());
    for (size_t i = 0; i < parent.size(); ++i)
        parent[i] = i;
    std::map<Edge, size_t> firstOn;
    for (size_t i = 0; i < added.size(); ++i)
        for (size_t k = 0; k < 3; ++k) {
            const auto placed = firstOn.emplace(edgeOf(after[added[i] + k], after[added[i] + (k + 1) % 3]), i);
            if (!placed.second)
                parent[rootOf(parent, i)] = rootOf(parent, placed.first->second);
        }
    std::map<size_t, size_t> numbers;
    std::vector<size_t> hole(added.size());
    for (size_t i = 0; i < added.size(); ++i)
        hole[i] = numbers.emplace(rootOf(parent, i), numbers.size()).first->second;
    return hole;
}

// Per hole, the corners of its rim: the ends of the edges that only one
// triangle of its patch has.
inline std::vector<std::set<Point>> rimsOf(const TriangleList& after, const std::vector<size_t>& added,
                                          const std::vector<size_t>& hole, size_t holes)
{
    std::vector<std::map<Edge, int>> uses(holes);
    for (size_t i = 0; i < added.size(); ++i)
        for (size_t k = 0; k < 3; ++k)
            ++uses[hole[i]][edgeOf(after[added[i] + k], after[added[i] + (k + 1) % 3])];
    std::vector<std::set<Point>> rims(holes);
    for (size_t h = 0; h < holes; ++h)
        for (const auto& use : uses[h])
            if (use.second == 1) {
                rims[h].insert(use.first.first);
                rims[h].insert(use.first.second);
            }
    return rims;
}

// The triangles of `before` with a corner on a hole's rim, and what they
// pass through: where that skin already runs through the body, a patch
// carrying it on cannot be clear of the body, yet it need not pass through
// anything the skin does not.
class SkinAlongTheRim
{
public:
    SkinAlongTheRim(const TriangleList& before, const Grid& grid) : before_(before), grid_(grid)
    {
        for (size_t i = 0; i + 2 < before.size(); i += 3)
            for (size_t k = 0; k < 3; ++k)
                at_[pointOf(before[i + k])].push_back(i);
    }

    // Offsets of the triangles of `before` the skin along the rim passes through.
    std::set<size_t> crossed(const std::set<Point>& rim)
    {
        std::set<size_t> out;
        for (const Point& corner : rim) {
            const auto around = at_.find(corner);
            if (around == at_.end())
                continue;
            for (size_t t : around->second) {
                auto known = crossed_.find(t);
                if (known == crossed_.end())
                    known = crossed_.emplace(t, crossedBy(grid_, before_, &before_[t])).first;
                out.insert(known->second.begin(), known->second.end());
            }
        }
        return out;
    }

private:
    const TriangleList& before_;
    const Grid& grid_;
    std::map<Point, std::vector<size_t>> at_;
    std::map<size_t, std::vector<size_t>> crossed_;
};

} // namespace detail

// The triangles of `after` that `before` did not have and that pass through
// a triangle of `before` they share no corner with.
inline int addedTrianglesCrossingTheMesh(const TriangleList& before, const TriangleList& after)
{
    const std::vector<size_t> added = detail::addedTriangles(before, after);
    if (added.empty() || before.empty())
        return 0;
    const detail::Grid grid(before);
    return int(std::count_if(added.begin(), added.end(),
                             [&](size_t a) { return detail::crossesAny(grid, before, &after[a]); }));
}

// The added triangles through the body, hole by hole: a hole is left out
// where the skin along its rim already passes through the body. On those
// holes the patch still adds a crossing where it passes through a triangle
// that skin does not.
struct HoleCrossings
{
    int holes = 0;
    int holesLeftOut = 0;
    // Added triangles through the body on any hole, and on the holes whose
    // skin is clear.
    int crossing = 0;
    int crossingWhereClear = 0;
    // Added triangles on the left-out holes through a triangle that the
    // skin along their rim does not pass through.
    int addedWhereLeftOut = 0;
    // Added triangles through another added triangle (the caps of two tubes
    // that overlap like scales).
    int throughOtherPatches = 0;
};

inline HoleCrossings crossingsByHole(const TriangleList& before, const TriangleList& after)
{
    HoleCrossings out;
    const std::vector<size_t> added = detail::addedTriangles(before, after);
    if (added.empty() || before.empty())
        return out;
    const std::vector<size_t> hole = detail::holesOf(after, added);
    const size_t holes = hole.empty() ? 0 : *std::max_element(hole.begin(), hole.end()) + 1;
    const std::vector<std::set<detail::Point>> rims = detail::rimsOf(after, added, hole, holes);
    const detail::Grid grid(before);
    detail::SkinAlongTheRim skin(before, grid);
    std::vector<std::set<size_t>> crossedBySkin(holes);
    for (size_t h = 0; h < holes; ++h)
        crossedBySkin[h] = skin.crossed(rims[h]);
    out.holes = int(holes);
    for (const std::set<size_t>& crossed : crossedBySkin)
        out.holesLeftOut += crossed.empty() ? 0 : 1;
    for (size_t i = 0; i < added.size(); ++i) {
        const std::vector<size_t> through = detail::crossedBy(grid, before, &after[added[i]]);
        if (through.empty())
            continue;
        const std::set<size_t>& bySkin = crossedBySkin[hole[i]];
        ++out.crossing;
        if (bySkin.empty())
            ++out.crossingWhereClear;
        else if (std::any_of(through.begin(), through.end(), [&](size_t b) { return bySkin.count(b) == 0; }))
            ++out.addedWhereLeftOut;
    }
    TriangleList patches;
    for (size_t a : added)
        patches.insert(patches.end(), after.begin() + long(a), after.begin() + long(a) + 3);
    const detail::Grid patchGrid(patches);
    for (size_t i = 0; i + 2 < patches.size(); i += 3)
        out.throughOtherPatches += detail::crossesAny(patchGrid, patches, &patches[i]) ? 1 : 0;
    return out;
}

} // namespace PatchCrossings
