/*
 * Files segments and points by grid cell in flat arrays: count per cell, sum the counts into start
 * offsets, then fill. A segment is listed in every cell its bounding rectangle covers, a point in
 * just one. Cell c owns the items from start[c] up to start[c + 1]. Only a build that returns true
 * leaves arrays fit for use, since a refusal can come after some members have changed.
 */
#include "geometry/SegmentCellGrid.h"

#include <algorithm>
#include <cmath>

namespace {

// Cells per segment the grid may hold before a caller is better off without.
constexpr int64_t coverPerSegment = 16;

} // namespace

int SegmentCellGrid::cellOf(int x, int y) const
{
    return row_(y) * columns_ + column_(x);
}

bool SegmentCellGrid::build(const std::vector<Segment>& segments, const std::vector<Vec2i>& points)
{
    const size_t n = segments.size();
    if (n == 0)
        return false;
    int64_t xmin = segments[0].xmin, xmax = segments[0].xmax, ymin = segments[0].ymin, ymax = segments[0].ymax;
    double extent = 0.0;
    for (const Segment& s : segments) {
        xmin = std::min<int64_t>(xmin, s.xmin);
        xmax = std::max<int64_t>(xmax, s.xmax);
        ymin = std::min<int64_t>(ymin, s.ymin);
        ymax = std::max<int64_t>(ymax, s.ymax);
        extent += double(std::max(s.xmax - s.xmin, s.ymax - s.ymin));
    }
    // The grid spans the segments' bounds only, so a point outside them would have no cell.
    for (const Vec2i& p : points)
        if (p.x < xmin || p.x > xmax || p.y < ymin || p.y > ymax)
            return false;
    // Cells about twice a typical segment, and no more of them than segments.
    const double width = double(xmax - xmin + 1), height = double(ymax - ymin + 1);
    double side = std::max(1.0, 2.0 * extent / double(n));
    // Keeps the area to about 2n + 16 cells: 100 segments of extent 10 in a 1000 by 1000 box ask
    // for 20, but this raises it to 68.04, rounded up to 69.
    side = std::max(side, std::sqrt(width * height / double(2 * n + 16)));
    size_ = uint32_t(std::min(std::ceil(side), 4294967295.0));
    x0_ = int(xmin);
    y0_ = int(ymin);
    columns_ = column_(int(xmax)) + 1;
    rows_ = row_(int(ymax)) + 1;
    const size_t cells = size_t(columns_) * size_t(rows_);
    // A long thin box can pass the area estimate and still need many cells, as it has at least one
    // row.
    if (cells > 4 * n + 1024)
        return false;

    // Each segment's cell rectangle, worked out once.
    std::vector<CellRect>& rects = rects_;
    rects.resize(n);
    int64_t cover = 0;
    for (size_t i = 0; i < n; ++i) {
        const Segment& s = segments[i];
        CellRect& r = rects[i];
        r = {column_(s.xmin), column_(s.xmax), row_(s.ymin), row_(s.ymax)};
        // Also the exact length of segItems_, one entry per segment and cell; the limit stops long
        // diagonal segments from filling it.
        cover += int64_t(r.x1 - r.x0 + 1) * int64_t(r.y1 - r.y0 + 1);
        if (cover > coverPerSegment * int64_t(n) + 1024)
            return false;
    }
    const auto eachCell = [this](const CellRect& r, auto visit) {
        for (int cy = r.y0; cy <= r.y1; ++cy)
            for (int cx = r.x0; cx <= r.x1; ++cx)
                visit(size_t(cy) * size_t(columns_) + size_t(cx));
    };
    segStart_.assign(cells + 1, 0);
    // Counts go one place up, so that the sums give starts: counts 2, 0, 3 become 0, 2, 2, 5.
    for (const CellRect& r : rects)
        eachCell(r, [this](size_t c) { ++segStart_[c + 1]; });
    for (size_t c = 0; c < cells; ++c)
        segStart_[c + 1] += segStart_[c];
    segItems_.resize(size_t(cover));
    std::vector<int>& fill = fill_;
    // A copy of the starts serves as write positions, leaving segStart_ intact. Indices within a
    // cell come out ascending.
    fill.assign(segStart_.begin(), segStart_.end() - 1);
    for (size_t i = 0; i < n; ++i)
        eachCell(rects[i], [&](size_t c) { segItems_[size_t(fill[c]++)] = int(i); });

    pointCells_.resize(points.size());
    pointStart_.assign(cells + 1, 0);
    for (size_t i = 0; i < points.size(); ++i) {
        pointCells_[i] = cellOf(points[i].x, points[i].y);
        ++pointStart_[size_t(pointCells_[i]) + 1];
    }
    for (size_t c = 0; c < cells; ++c)
        pointStart_[c + 1] += pointStart_[c];
    pointItems_.resize(points.size());
    fill.assign(pointStart_.begin(), pointStart_.end() - 1);
    for (size_t i = 0; i < points.size(); ++i)
        pointItems_[size_t(fill[size_t(pointCells_[i])]++)] = int(i);
    return true;
}
