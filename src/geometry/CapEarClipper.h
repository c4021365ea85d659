#pragma once

#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

#include "geometry/CapGridPoint.h"

// Cuts one counter-clockwise ring of a cut face into triangles by clipping
// ears, every test exact on the grid points. The ring may pass through one
// point more than once (where a hole was bridged in, or two outlines touch):
// a corner's copy blocks an ear only when one of its edges runs into it.
// Always yields ring size - 2 triangles over the ring's own corners, so the
// ring's every edge meets exactly one of them; where no true ear is left
// (a ring crossing itself) the first convex corner is clipped anyway. No ear
// lays a diagonal between two points that an edge of the cap joins already,
// unless no corner is left that avoids it: where the ring passes a point
// twice, such a diagonal would give that edge four faces. The ears are then
// flipped towards a Delaunay triangulation: ear clipping
// leaves fans of slivers, and a later cut across such a fan makes new
// points a hair apart.
class CapEarClipper
{
public:
    // Starts a cap whose section has these edges: the rings clipped after
    // it lay no diagonal over them, nor over each other's diagonals.
    void startCap(const std::vector<std::pair<int, int>>& edges);
    // ring holds indices into points; triangles get three per triangle.
    void clip(const std::vector<int>& ring, const std::vector<CapGridPoint>& points, std::vector<int>& triangles);

private:
    const CapGridPoint& at_(int node) const { return (*points_)[size_t(ring_[size_t(node)])]; }
    bool isEar_(int node) const;
    bool blocks_(int other, int a, int b, int c) const;
    bool edgeRunsInto_(int other, const CapGridPoint& corner, const CapGridPoint& from, const CapGridPoint& to) const;
    bool freshDiagonal_(int node) const;
    int forcedEar_(int start) const;
    void cut_(int node, std::vector<int>& triangles);
    void sortByX_();
    void flipToDelaunay_(const std::vector<int>& ring, std::vector<int>& triangles, size_t first);

    const std::vector<CapGridPoint>* points_ = nullptr;
    std::vector<int> ring_;
    std::vector<int> prev_;
    std::vector<int> next_;
    std::vector<bool> gone_;
    // Nodes by x, to find those under a triangle.
    std::vector<int> byX_;
    // The point pairs the cap joins by an edge so far, each as joinKey.
    std::unordered_set<uint64_t> joined_;
};
