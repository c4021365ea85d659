#pragma once

#include <QVector2D>

#include <utility>
#include <vector>

#include "geometry/CapEarClipper.h"
#include "geometry/CapGridPoint.h"

// Fills the face a plane cut leaves with triangles whose corners are
// exactly the section's own points: nothing is snapped, merged or added, so
// every section edge meets exactly one cap triangle and the cut pieces
// close however near the section comes to itself. The section comes as
// directed edges with the solid on their left; they are traced into loops
// (where loops touch, each keeps to its own side), counter-clockwise loops
// are outlines and clockwise ones holes, each hole goes to the smallest
// outline around it, is bridged into it and the ring is clipped into ears;
// a hole no outline holds (a fold of the surface) gets a cap of its own.
class SectionCapTriangulator
{
public:
    // False, with no triangles, when the edges do not close into loops, or
    // a point lies out of range.
    bool triangulate(const std::vector<QVector2D>& points, const std::vector<std::pair<int, int>>& edges,
                     std::vector<int>& triangles);

private:
    using Loop = std::vector<int>;
    struct Box
    {
        int64_t minX, minY, maxX, maxY;
        bool holds(const Box& o) const
        {
            return minX <= o.minX && minY <= o.minY && maxX >= o.maxX && maxY >= o.maxY;
        }
    };

    bool traceLoops_(const std::vector<std::pair<int, int>>& edges);
    int nextEdge_(int at, int comingFrom, int startEdge, const std::vector<std::pair<int, int>>& edges,
                  const std::vector<bool>& used) const;
    CapGrid::Wide twiceArea_(const Loop& loop) const;
    Box boxOf_(const Loop& loop) const;
    int containingOutline_(int hole, const std::vector<int>& outlines) const;
    int windingAround_(const CapGridPoint& q, const Loop& loop, bool& onBorder) const;
    void bridgeHole_(std::vector<int>& ring, const Loop& hole) const;
    bool seesFrom_(const std::vector<int>& ring, size_t at, const CapGridPoint& m) const;

    std::vector<CapGridPoint> grid_;
    std::vector<std::vector<int>> outgoing_;
    std::vector<Loop> loops_;
    std::vector<CapGrid::Wide> areas_;
    std::vector<Box> boxes_;
    CapEarClipper clipper_;
};
