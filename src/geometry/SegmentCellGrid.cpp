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
    for (const Vec2i& p : points)
        if (p.x < xmin || p.x > xmax || p.y < ymin || p.y > ymax)
            return false;
    // Cells about twice a typical segment, and no more of them than segments.
    const double width = double(xmax - xmin + 1), height = double(ymax - ymin + 1);
    double side = std::max(1.0, 2.0 * extent / double(n));
    side = std::max(side, std::sqrt(width * height / double(2 * n + 16)));
    size_ = std::max<int64_t>(1, int64_t(std::ceil(side)));
    x0_ = xmin;
    y0_ = ymin;
    columns_ = int((xmax - xmin) / size_) + 1;
    rows_ = int((ymax - ymin) / size_) + 1;
    const size_t cells = size_t(columns_) * size_t(rows_);
    if (cells > 4 * n + 1024)
        return false;

    segStart_.assign(cells + 1, 0);
    int64_t cover = 0;
    for (const Segment& s : segments) {
        const int64_t c = int64_t(column_(s.xmax) - column_(s.xmin) + 1) * int64_t(row_(s.ymax) - row_(s.ymin) + 1);
        cover += c;
        if (cover > coverPerSegment * int64_t(n) + 1024)
            return false;
    }
    const auto eachCell = [this](const Segment& s, auto visit) {
        const int cx0 = column_(s.xmin), cx1 = column_(s.xmax);
        for (int cy = row_(s.ymin), cy1 = row_(s.ymax); cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx)
                visit(size_t(cy) * size_t(columns_) + size_t(cx));
    };
    for (const Segment& s : segments)
        eachCell(s, [this](size_t c) { ++segStart_[c + 1]; });
    for (size_t c = 0; c < cells; ++c)
        segStart_[c + 1] += segStart_[c];
    segItems_.resize(size_t(cover));
    std::vector<int>& fill = fill_;
    fill.assign(segStart_.begin(), segStart_.end() - 1);
    for (size_t i = 0; i < n; ++i)
        eachCell(segments[i], [&](size_t c) { segItems_[size_t(fill[c]++)] = int(i); });

    pointStart_.assign(cells + 1, 0);
    for (const Vec2i& p : points)
        ++pointStart_[size_t(cellOf(p.x, p.y)) + 1];
    for (size_t c = 0; c < cells; ++c)
        pointStart_[c + 1] += pointStart_[c];
    pointItems_.resize(points.size());
    fill.assign(pointStart_.begin(), pointStart_.end() - 1);
    for (size_t i = 0; i < points.size(); ++i)
        pointItems_[size_t(fill[size_t(cellOf(points[i].x, points[i].y))]++)] = int(i);
    return true;
}
