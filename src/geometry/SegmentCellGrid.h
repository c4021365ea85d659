#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/Vec2i.h"

// A uniform grid over integer segments and points, for finding the pairs
// that may meet in time that follows their number: each segment is listed in
// every cell its box covers, each point in the cell that holds it. A pair of
// segments whose closed boxes meet shares the cell of the lower left corner
// of their boxes' common part, so a caller that tests each pair only there
// sees every such pair exactly once.
class SegmentCellGrid
{
public:
    struct CellRect
    {
        int x0, x1, y0, y1;
    };
    struct Segment
    {
        Vec2i p1, p2;
        int xmin, xmax, ymin, ymax;
    };

    // False when the segments' boxes would cover too many cells (a few long
    // segments over a large area): the caller then searches another way.
    bool build(const std::vector<Segment>& segments, const std::vector<Vec2i>& points);

    int cellCount() const { return int(segStart_.size()) - 1; }
    int cellOf(int x, int y) const;
    // The cell of the lower left corner of the common part of the boxes of
    // segments i and j (which must meet).
    int firstCommonCell(int i, int j) const
    {
        const CellRect& a = rects_[size_t(i)];
        const CellRect& b = rects_[size_t(j)];
        return std::max(a.y0, b.y0) * columns_ + std::max(a.x0, b.x0);
    }
    // The segments and the points listed in cell c.
    const int* segmentsBegin(int c) const { return segItems_.data() + segStart_[size_t(c)]; }
    const int* segmentsEnd(int c) const { return segItems_.data() + segStart_[size_t(c) + 1]; }
    const int* pointsBegin(int c) const { return pointItems_.data() + pointStart_[size_t(c)]; }
    const int* pointsEnd(int c) const { return pointItems_.data() + pointStart_[size_t(c) + 1]; }

private:
    // Offsets from the grid's corner fit 32 bits unsigned for any two ints.
    int column_(int x) const { return int((uint32_t(x) - uint32_t(x0_)) / size_); }
    int row_(int y) const { return int((uint32_t(y) - uint32_t(y0_)) / size_); }

    int x0_ = 0, y0_ = 0;
    uint32_t size_ = 1;
    int columns_ = 1, rows_ = 1;
    std::vector<int> segStart_, segItems_, pointStart_, pointItems_, fill_, pointCells_;
    std::vector<CellRect> rects_;
};
