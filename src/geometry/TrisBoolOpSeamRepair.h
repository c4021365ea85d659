#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "core/Vec3i.h"

// The last pass over a boolean's triangles near the seam. Where two nearly
// coincident surfaces cross at a tiny angle, the crossings rounded to the
// grid can leave the pieces of both meshes disagreeing about which side of a
// seam edge they are on: an edge kept by four triangles, two neighbours
// running the same way, or a side the filling could not close. Such faults
// are a few grid units across, so the fans around them are taken out and the
// holes they leave are closed again, each along its own border, which fixes
// the winding of the fill; the fan grows while a fault is left.
class TrisBoolOpSeamRepair
{
public:
    using Triangle = std::array<int, 3>;
    // True for a side that stays open: the border of the part of a mesh that
    // was loaded, joined to the triangles of that mesh left as they were.
    using KeptOpen = std::function<bool(int, int)>;

    TrisBoolOpSeamRepair(std::vector<Triangle>& triangles, const std::vector<Vec3i>& points, KeptOpen keptOpen);

    // Mends the faults; returns the count of faulty sides left. Triangles
    // away from every fault keep their place in the list.
    size_t run();
    // True once run() has replaced triangles.
    bool changed() const { return changed_; }
    // Sides with other than two triangles running against each other, apart
    // from those kept open, and sides of the border run() began with that
    // have lost their triangle.
    std::vector<std::pair<int, int>> faultySides() const;
    // Open, non-manifold and misoriented sides, as the welded check of a
    // mesh counts them.
    int weldedFaults() const;

private:
    struct Runs
    {
        int forward = 0;  // triangles running from the smaller corner to the larger
        int backward = 0;
    };
    using SideMap = std::map<std::pair<int, int>, Runs>;
    struct CountedSide
    {
        std::pair<int, int> side; // smaller corner first
        Runs runs;
    };
    // Every side of the triangles once, in the order of its corners.
    using SideCounts = std::vector<CountedSide>;

    SideCounts countAll_() const;
    // False when no triangle has the side.
    static bool has_(const SideCounts& counts, const std::pair<int, int>& side);
    // The sides keep(counted) holds for, in the counts' order.
    template <typename Keep>
    static std::vector<std::pair<int, int>> sidesWhere_(const SideCounts& counts, const Keep& keep);
    std::vector<std::pair<int, int>> faultsIn_(const SideCounts& counts) const;
    // Sides between corners marked `near`, of the triangles not removed.
    SideMap countSides_(const std::vector<bool>& removed, const std::vector<char>& near) const;
    bool faulty_(const std::pair<int, int>& side, const Runs& runs) const;
    // Marks the triangles around the faulty sides' corners, `rings` fans deep.
    void markAround_(const std::vector<std::pair<int, int>>& faulty, int rings, std::vector<bool>& removed) const;
    // Takes out the fans `rings` deep around the faulty sides and closes the
    // holes they leave.
    void mendAround_(const std::vector<std::pair<int, int>>& faulty, int rings);
    // The open borders left by the removal as loops that visit each corner once.
    std::vector<std::vector<int>> borderLoops_(const std::vector<bool>& removed) const;
    // Gives each side kept open that lost its triangle the way round that
    // continues the border's sides at its corners.
    void settleKeptOpen_(std::set<std::pair<int, int>> unsettled, std::map<int, std::vector<int>>& next,
                         std::map<int, int>& balance) const;
    void fillLoop_(std::vector<int> loop, std::map<std::pair<int, int>, int>& sides,
                   std::vector<Triangle>& fill) const;
    // The corner of the loop whose ear to cut next, -1 when none may go.
    int bestEar_(const std::vector<int>& loop, const std::array<double, 3>& normal,
                 const std::map<std::pair<int, int>, int>& sides) const;

    std::vector<Triangle>& triangles_;
    const std::vector<Vec3i>& points_;
    KeptOpen keptOpen_;
    std::vector<std::pair<int, int>> border_; // the sides kept open when run() began
    bool changed_ = false;
};
