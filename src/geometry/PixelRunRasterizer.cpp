#include "geometry/PixelRunRasterizer.h"

#include <algorithm>
#include <cmath>

#include "core/PathUtils.h"
#include "geometry/GridCoordinate.h"

// Walks runs sorted by row and start; calls close(run) for every merged run.
template <typename Close>
static void walkMergedRuns(const std::vector<PixelRun>& runs, Close close)
{
    if (runs.empty())
        return;
    PixelRun current = runs.front();
    for (size_t i = 1; i < runs.size(); ++i) {
        const PixelRun& next = runs[i];
        if (next.row == current.row && int64_t(next.xStart) <= int64_t(current.xEnd) + 1) {
            current.xEnd = std::max(current.xEnd, next.xEnd);
            continue;
        }
        close(current);
        current = next;
    }
    close(current);
}

// Image index of a model coordinate offset, kept just outside the image when
// it lies beyond it, so the conversion cannot overflow.
static int32_t clampedIndex(double value, int size)
{
    const double limited = std::max(-2.0, std::min(value, double(size) + 1.0));
    return int32_t(limited);
}

double PixelRunRasterizer::contourArea(const std::vector<std::vector<QVector2D>>& contours,
                                       const QVector2D& origin, double px, double py, int width,
                                       int height)
{
    runs.clear();
    if (!(px > 0.0) || !(py > 0.0) || width <= 2 || height <= 2)
        return 0.0;
    const ImageFrame frame{origin, px, py, width, height};
    keepUsablePoints_(contours);
    for (const std::vector<QVector2D>& contour : usable_)
        addBoundaryRuns_(contour, frame);
    addInteriorRuns_(usable_, frame);
    if (runs.empty())
        return 0.0;
    sortRuns_();

    int64_t pixels = 0;
    walkMergedRuns(runs, [&](const PixelRun& run) {
        if (run.row <= 0 || run.row >= height - 1 || run.xEnd <= 0 || run.xStart >= width - 1)
            return;
        pixels += int64_t(std::min(run.xEnd, width - 2)) - std::max(run.xStart, 1) + 1;
    });
    return double(pixels) * px * py;
}

void PixelRunRasterizer::mergeRuns()
{
    mergedRuns.clear();
    if (runs.empty())
        return;
    sortRuns_();
    walkMergedRuns(runs, [this](const PixelRun& run) { mergedRuns.push_back(run); });
}

// Every pixel the outline passes through: samples less than a pixel apart on
// each axis, grouped into one run per row and stretch of columns.
void PixelRunRasterizer::addBoundaryRuns_(const std::vector<QVector2D>& contour,
                                          const ImageFrame& frame)
{
    printerHelper::resamplePath(contour, 0.99 * frame.px, 0.99 * frame.py, densified_);
    samples.clear();
    for (const QVector2D& p : densified_) {
        const float dx = p.x() - frame.origin.x();
        const float dy = frame.origin.y() - p.y();
        samples.push_back({clampedIndex(dx / frame.px, frame.width),
                           clampedIndex(dy / frame.py, frame.height)});
    }
    std::sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    for (const Sample& s : samples) {
        if (!runs.empty() && runs.back().row == s.row && runs.back().xEnd + 1 >= s.column) {
            runs.back().xEnd = std::max(runs.back().xEnd, s.column);
            continue;
        }
        runs.push_back({s.row, s.column, s.column});
    }
}

// Pixels whose centre lies where the winding number of the contours is at
// least 1 (counter-clockwise material, clockwise holes), found on the scan
// line through the centre of each counted row. Holes therefore stay empty
// while overlapping outlines, such as touching supports, count once.
void PixelRunRasterizer::addInteriorRuns_(const std::vector<std::vector<QVector2D>>& contours,
                                          const ImageFrame& frame)
{
    crossings_.clear();
    for (const std::vector<QVector2D>& contour : contours) {
        const size_t n = contour.size();
        for (size_t i = 0; i < n && n >= 3; ++i)
            addEdgeCrossings_(contour[i], contour[(i + 1) % n], frame);
    }
    std::sort(crossings_.begin(), crossings_.end(), [](const Crossing& a, const Crossing& b) {
        return a.row != b.row ? a.row < b.row : a.x < b.x;
    });
    int winding = 0;
    double spanStart = 0.0;
    for (size_t i = 0; i < crossings_.size(); ++i) {
        const Crossing& c = crossings_[i];
        if (i > 0 && c.row != crossings_[i - 1].row)
            winding = 0;
        const bool wasInside = winding >= 1;
        winding += c.winding;
        if (!wasInside && winding >= 1) {
            spanStart = c.x;
        } else if (wasInside && winding < 1) {
            const double first = std::ceil(spanStart / frame.px - 0.5);
            const double last = std::floor(c.x / frame.px - 0.5);
            if (first <= last)
                runs.push_back({c.row, clampedIndex(first, frame.width), clampedIndex(last, frame.width)});
        }
    }
}

// Scan line of row r: y = origin.y - (r + 0.5) * py. An edge crosses it when
// exactly one end lies above; a downward edge is the left side of
// counter-clockwise material. x is stored relative to the image origin.
void PixelRunRasterizer::addEdgeCrossings_(const QVector2D& a, const QVector2D& b,
                                           const ImageFrame& frame)
{
    const double ay = a.y();
    const double by = b.y();
    if (ay == by)
        return;
    const int8_t winding = ay > by ? 1 : -1;
    const double top = frame.origin.y();
    const double rowLow = (top - std::max(ay, by)) / frame.py - 0.5;
    const double rowHigh = (top - std::min(ay, by)) / frame.py - 0.5;
    const int first = std::max(1, int(std::floor(std::max(rowLow, -1.0))));
    const int last = std::min(frame.height - 2, int(std::ceil(std::min(rowHigh, double(frame.height)))));
    for (int r = first; r <= last; ++r) {
        const double y = top - (r + 0.5) * frame.py;
        if ((ay > y) == (by > y))
            continue;
        const double x = a.x() + (y - ay) * (double(b.x()) - a.x()) / (by - ay);
        crossings_.push_back({r, x - frame.origin.x(), winding});
    }
}

// Points that are not finite or far out of range are dropped; the rest of
// each contour still closes, so every scan line still meets it an even number of times.
void PixelRunRasterizer::keepUsablePoints_(const std::vector<std::vector<QVector2D>>& contours)
{
    usable_.resize(contours.size());
    for (size_t i = 0; i < contours.size(); ++i) {
        usable_[i].clear();
        for (const QVector2D& p : contours[i])
            if (GridCoordinate::isUsableModelCoordinate(p.x())
                && GridCoordinate::isUsableModelCoordinate(p.y()))
                usable_[i].push_back(p);
    }
}

void PixelRunRasterizer::sortRuns_()
{
    std::sort(runs.begin(), runs.end(), [](const PixelRun& a, const PixelRun& b) {
        return a.row != b.row ? a.row < b.row : a.xStart < b.xStart;
    });
}
