/*
 * Measures the material around one outer contour by spreading rings of grid cells from its sampled
 * boundary. Setup comes first and fixes the cell size, the ring offsets and the grid; the offsets
 * fit only a grid with the same ny. A measurement samples the outline and its child contours into
 * cell flags, floods the outside so that rings do not take it for material, and then runs the
 * rings one radius at a time. The flags stay behind, so the caller has to zero the returned
 * rectangle before the grid is used for another contour.
 */
#include "slicer/HollowThickDetectJob.h"

#include "core/Box2f.h"
#include "core/PathUtils.h"
#include "core/printerHelper.h"
#include "geometry/NestingForest.h"

#include <algorithm>
#include <climits>
#include <cmath>

HollowThickDetectJob::HollowThickDetectJob()
{
    name = QStringLiteral("hollowThickDetectJob");
}

void HollowThickDetectJob::setup(const Box2f& area, float maxExtent, ThickDetectGrid& grid, int targetCells)
{
    const double w = std::max(double(area.maxX) - double(area.minX), 0.1);
    const double h = std::max(double(area.maxY) - double(area.minY), 0.1);
    // The larger of two bounds wins. An area of 200 by 100 with 10000000 cells asks for about
    // 0.045, while a maxExtent of 120 asks for 120 * 0.5 / 30 = 2, so the cell is 2. The second
    // bound also keeps the rings few, between 3 and 32 of them.
    cell = std::max(std::sqrt(w * h / double(std::max(1, targetCells))), double(maxExtent) * 0.5 / 30.0);
    // Samples spaced a little less than a cell fall into the same or touching cells, so a contour
    // leaves a chain of marked cells without a gap for the flood.
    step = 0.99 * cell;
    std::vector<std::vector<std::pair<int, int>>> cells;
    // The order matters: buildRings_ sets the margin that pads the grid, and the offsets below
    // need the ny that buildGrid_ sets. With ny = 100 the cell (1, -2) becomes offset 98.
    buildRings_(maxExtent, cells);
    buildGrid_(area.expanded(0.1), margin + 2, grid);
    rings.assign(cells.size(), std::vector<int>());
    for (size_t k = 0; k < cells.size(); ++k)
        for (const auto& c : cells[k])
            rings[k].push_back(c.first * grid.ny + c.second);
}

// Rings grow outward over the four neighbours; ring k holds the cells
// reached whose centres lie within k * cell + e of the origin.
void HollowThickDetectJob::buildRings_(float maxExtent, std::vector<std::vector<std::pair<int, int>>>& cells)
{
    cells.assign(1, {{0, 0}});
    ringRadii.assign(1, float(cell * 0.5));
    margin = 0;
    const double e = std::min(0.15 * cell, 0.1);
    const double reach = std::max(double(maxExtent) * 0.5 + cell + e, 2.0 * cell + e);
    const int half = int(reach / cell) + 3;
    const int side = 2 * half + 1;
    std::vector<uint8_t> inRing(size_t(side) * size_t(side), 0);
    std::vector<int> tried(size_t(side) * size_t(side), 0);
    const auto at = [half, side](int dx, int dy) { return size_t(dx + half) * size_t(side) + size_t(dy + half); };
    inRing[at(0, 0)] = 1;
    std::vector<std::pair<int, int>> frontier{{0, 0}};
    static const int neighbours[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    // With cell 1 and e 0.1, ring 1 (radius 1.1) takes the four direct neighbours and ring 2
    // (radius 2.1) eight cells such as (2, 0) and (1, 1). Cells found in one ring are expanded
    // from the next ring on.
    for (int k = 1; k * cell < reach; ++k) {
        const double r = k * cell + e;
        std::vector<std::pair<int, int>> ring, next;
        for (const auto& f : frontier) {
            bool grew = false;
            for (const auto& n : neighbours) {
                const int dx = f.first + n[0], dy = f.second + n[1];
                // tried holds the last ring that tested a cell, so a cell too far out is tested
                // once per ring but may still enter a later one.
                if (std::abs(dx) > half || std::abs(dy) > half || inRing[at(dx, dy)] || tried[at(dx, dy)] == k)
                    continue;
                tried[at(dx, dy)] = k;
                const double px = dx * cell, py = dy * cell;
                if (px * px + py * py < r * r) {
                    inRing[at(dx, dy)] = 1;
                    ring.push_back({dx, dy});
                    next.push_back({dx, dy});
                    margin = std::max(margin, std::max(std::abs(dx), std::abs(dy)));
                    grew = true;
                }
            }
            // A cell that found nothing stays on the frontier, because its neighbours may come
            // within the radius of a later ring.
            if (!grew)
                next.push_back(f);
        }
        cells.push_back(ring);
        ringRadii.push_back(float(r));
        frontier.swap(next);
    }
}

void HollowThickDetectJob::buildGrid_(const Box2f& box, int m, ThickDetectGrid& grid) const
{
    const double width = double(box.maxX) - double(box.minX);
    const double height = double(box.maxY) - double(box.minY);
    const int cx = int(width / cell), cy = int(height / cell);
    grid.cellX = grid.cellY = cell;
    // Two cells beyond cx and the padding take up the remainder, split evenly. For a width of
    // 10.5, cell 1 and m = 3, cx is 10, nx is 18 and x0 lies 3.75 below minX, which leaves 3.75 on
    // the far side too.
    grid.nx = cx + 2 * m + 2;
    grid.ny = cy + 2 * m + 2;
    grid.x0 = float(double(box.minX) - (cell - (width - cx * cell) * 0.5) - m * cell);
    grid.y0 = float(double(box.minY) - (cell - (height - cy * cell) * 0.5) - m * cell);
    grid.data.assign(size_t(grid.nx) * size_t(grid.ny), 0);
    grid.xs.resize(size_t(grid.nx) + 1);
    grid.xs1000.resize(size_t(grid.nx) + 1);
    for (int i = 0; i <= grid.nx; ++i) {
        grid.xs[size_t(i)] = float(grid.x0 + i * grid.cellX);
        grid.xs1000[size_t(i)] = int(grid.xs[size_t(i)] * grid.coordinateScale);
    }
    grid.ys.resize(size_t(grid.ny) + 1);
    grid.ys1000.resize(size_t(grid.ny) + 1);
    for (int j = 0; j <= grid.ny; ++j) {
        grid.ys[size_t(j)] = float(grid.y0 + j * grid.cellY);
        grid.ys1000[size_t(j)] = int(grid.ys[size_t(j)] * grid.coordinateScale);
    }
}

float HollowThickDetectJob::measureContour(const std::vector<std::vector<QVector2D>>& contours, int index,
                                           ThickDetectGrid& grid, const NestingForest& nesting, int& xMin,
                                           int& xMax, int& yMin, int& yMax, std::vector<Sample>& outerSamples,
                                           std::vector<Sample>& holeSamples, std::vector<int>& work,
                                           std::vector<int>& work2, bool& notMeasured) const
{
    // Set first, so that each early return reports a grid without new flags. Contours at odd
    // nesting depth are holes and are refused.
    notMeasured = true;
    if (index < 0 || size_t(index) >= contours.size() || size_t(index) >= nesting.depth.size()
        || nesting.depth[size_t(index)] % 2 != 0 || contours[size_t(index)].empty() || grid.data.empty())
        return 0.0f;
    const std::vector<QVector2D>& contour = contours[size_t(index)];
    Box2f box;
    printerHelper::polygonBoundingBox(contour, box);
    const double bw = double(box.maxX) - double(box.minX), bh = double(box.maxY) - double(box.minY);
    // Contours too small for the grid are not sampled: with cell 2, a box 1.5 wide gives 1 and a
    // box 3 wide gives 2.
    if (bw < cell || bh < cell)
        return float(cell * 0.5);
    if (bw < 2 * cell || bh < 2 * cell)
        return float(cell);

    outerSamples.clear();
    holeSamples.clear();
    xMin = yMin = INT_MAX;
    xMax = yMax = INT_MIN;
    // The outer contour goes first because the first sample in a cell keeps it: where a hole runs
    // through the same cell, the cell stays an outer one.
    bool any = sampleContour_(contour, outerSampleFlag, grid, grid.data, outerSamples, xMin, xMax, yMin, yMax);
    if (size_t(index) < nesting.children.size())
        for (const int child : nesting.children[size_t(index)])
            if (child >= 0 && size_t(child) < contours.size())
                any |= sampleContour_(contours[size_t(child)], holeSampleFlag, grid, grid.data, holeSamples, xMin,
                                      xMax, yMin, yMax);
    // Hole samples are looked up by cell; the grassfire's figure is a largest
    // value over the outer samples, the same in any order, so they stay as met.
    const auto byCell = [](const Sample& a, const Sample& b) { return a.cell < b.cell; };
    std::sort(holeSamples.begin(), holeSamples.end(), byCell);
    if (!any)
        return 0.0f;
    // A ring reaches at most margin cells from its sample, so for contours inside the working area
    // the widened rectangle holds all flagged cells, and clearing it restores the grid. The two
    // extra cells leave room for the border and a free strip where the flood starts.
    const int widen = margin + 2;
    xMin = std::max(0, xMin - widen);
    yMin = std::max(0, yMin - widen);
    xMax = std::min(grid.nx - 1, xMax + widen);
    yMax = std::min(grid.ny - 1, yMax + widen);
    notMeasured = false;
    floodOutside_(grid, xMin, xMax, yMin, yMax, work, work2);
    return grassfire_(grid, outerSamples, holeSamples, work, work2);
}

bool HollowThickDetectJob::sampleContour_(const std::vector<QVector2D>& contour, uint8_t flag,
                                          const ThickDetectGrid& grid, std::vector<uint8_t>& data,
                                          std::vector<Sample>& samples, int& xMin, int& xMax, int& yMin,
                                          int& yMax) const
{
    std::vector<QVector2D> points;
    printerHelper::resamplePolyline(contour, step, points);
    bool any = false;
    for (const QVector2D& p : points) {
        const int cx = int((double(p.x()) - grid.x0) / grid.cellX);
        const int cy = int((double(p.y()) - grid.y0) / grid.cellY);
        if (cx < 0 || cy < 0 || cx >= grid.nx || cy >= grid.ny)
            continue;
        const int c = grid.index(cx, cy);
        // Only the first sample in a cell counts, outer or hole.
        if (data[size_t(c)] != 0)
            continue;
        data[size_t(c)] = flag;
        samples.push_back(Sample{p.x(), p.y(), c});
        xMin = std::min(xMin, cx);
        xMax = std::max(xMax, cx);
        yMin = std::min(yMin, cy);
        yMax = std::max(yMax, cy);
        any = true;
    }
    return any;
}

// Marks the rectangle's border and everything outside the contour that the
// border reaches, stopped by the sampled boundary cells.
void HollowThickDetectJob::floodOutside_(ThickDetectGrid& grid, int xMin, int xMax, int yMin, int yMax,
                                         std::vector<int>& runs, std::vector<int>& queue)
{
    for (int x = xMin; x <= xMax; ++x) {
        grid.data[size_t(grid.index(x, yMin))] |= outsideFlag;
        grid.data[size_t(grid.index(x, yMax))] |= outsideFlag;
    }
    for (int y = yMin; y <= yMax; ++y) {
        grid.data[size_t(grid.index(xMin, y))] |= outsideFlag;
        grid.data[size_t(grid.index(xMax, y))] |= outsideFlag;
    }
    const int seed = grid.index(xMin + 1, yMin + 1);
    if (xMin + 1 > xMax || yMin + 1 > yMax || grid.data[size_t(seed)] != 0)
        return;
    // What is reached does not depend on the order the cells are met in, so
    // the flood goes over the runs of free cells along y (where the cells of
    // one x lie side by side) instead of cell by cell: a run reaches the
    // runs beside it that overlap it. Border cells are never free, so the
    // runs lie between them. A run is four numbers: its low y, its high y,
    // its column's place among the columns and whether it was reached.
    constexpr int low = 0, high = 1, place = 2, reached = 3, size = 4;
    uint8_t* data = grid.data.data();
    const int x0 = xMin + 1, x1 = xMax - 1;
    runs.clear();
    // Where each column's runs begin, and the end of the last.
    queue.clear();
    for (int x = x0; x <= x1; ++x) {
        queue.push_back(int(runs.size()));
        const uint8_t* column = data + grid.index(x, 0);
        for (int y = yMin + 1; y < yMax; ++y) {
            if (column[y] != 0)
                continue;
            const int first = y;
            while (y + 1 < yMax && column[y + 1] == 0)
                ++y;
            runs.insert(runs.end(), {first, y, x - x0, 0});
        }
    }
    queue.push_back(int(runs.size()));
    const auto columnRuns = [&queue](int at) { return std::make_pair(queue[size_t(at)], queue[size_t(at) + 1]); };
    // The runs to spread from follow the column starts. The seed is the
    // lowest cell of its column between the borders: its run comes first.
    const size_t starts = queue.size();
    runs[reached] = 1;
    queue.push_back(0);
    for (size_t next = starts; next < queue.size(); ++next) {
        // Only the flags change while the flood spreads: the runs stay put.
        const int* run = runs.data() + queue[next];
        for (const int side : {run[place] - 1, run[place] + 1}) {
            if (side < 0 || side > x1 - x0)
                continue;
            const auto [begin, end] = columnRuns(side);
            for (int r = begin; r < end; r += size) {
                int* other = runs.data() + r;
                // Runs 3 to 7 and 7 to 9 share row 7 and join. Runs 3 to 7 and 8 to 9 touch only
                // at a corner and do not, so a diagonal chain of samples still holds the flood
                // back.
                if (other[low] <= run[high] && other[high] >= run[low] && other[reached] == 0) {
                    other[reached] = 1;
                    queue.push_back(r);
                }
            }
        }
    }
    for (int x = x0; x <= x1; ++x) {
        uint8_t* column = data + grid.index(x, 0);
        const auto [begin, end] = columnRuns(x - x0);
        for (int r = begin; r < end; r += size)
            if (runs[size_t(r + reached)] != 0)
                std::fill(column + runs[size_t(r + low)], column + runs[size_t(r + high)] + 1, outsideFlag);
    }
}

float HollowThickDetectJob::grassfire_(ThickDetectGrid& grid, const std::vector<Sample>& outerSamples,
                                       const std::vector<Sample>& holeSamples, std::vector<int>& active,
                                       std::vector<int>& touched) const
{
    const int cells = int(grid.data.size());
    active.clear();
    for (int s = 0; s < int(outerSamples.size()); ++s)
        active.push_back(s);
    std::vector<int> stillActive;
    size_t d = 0;
    // All active samples go through ring d before any goes on to ring d + 1. A sample drops out
    // when it meets a hole or finds nothing free, and the ones that last longest decide the
    // thickness.
    for (; d < rings.size(); ++d) {
        stillActive.clear();
        touched.clear();
        for (const int s : active) {
            bool metHole = false, metFree = false;
            for (const int offset : rings[d]) {
                const int c = outerSamples[size_t(s)].cell + offset;
                if (c < 0 || c >= cells)
                    continue;
                uint8_t& b = grid.data[size_t(c)];
                metHole |= (b & holeSampleFlag) != 0;
                // A cell that another sample marked in this same ring still counts as free, so the
                // outcome does not depend on the order of the samples.
                metFree |= (b & ~ringFlag) == 0;
                if (!(b & (outsideFlag | consumedFlag | ringFlag))) {
                    b |= ringFlag;
                    touched.push_back(c);
                }
            }
            // Ring 0 is the sample's own cell, which carries the outer flag and so is not free;
            // without the exception every sample would stop there.
            if (!metHole && (d == 0 || metFree))
                stillActive.push_back(s);
        }
        // Only now are the ring's cells used up for later rings. Other flags stay: a hole cell
        // goes from 16 + 64 = 80 to 20, so samples can still meet it later.
        for (const int c : touched)
            grid.data[size_t(c)] = uint8_t((grid.data[size_t(c)] & ~ringFlag) | consumedFlag);
        if (stillActive.empty())
            break;
        active.swap(stillActive);
    }
    if (d == rings.size())
        return ringRadii.back();

    // `active` still holds the samples that entered ring d.
    const auto byCell = [](const Sample& a, int cell) { return a.cell < cell; };
    // Each sample contributes its nearest hole sample, and the largest of these counts: nearest
    // squared distances of 4 and 9 give 3. Samples without a hole in this ring stay at -1 and do
    // not matter.
    double largest = -1.0;
    for (const int s : active) {
        const Sample& o = outerSamples[size_t(s)];
        double nearest = -1.0;
        for (const int offset : rings[d]) {
            const int c = o.cell + offset;
            if (c < 0 || c >= cells || !(grid.data[size_t(c)] & holeSampleFlag))
                continue;
            const auto it = std::lower_bound(holeSamples.begin(), holeSamples.end(), c, byCell);
            if (it == holeSamples.end() || it->cell != c)
                continue;
            const double dx = double(it->x) - o.x, dy = double(it->y) - o.y;
            const double d2 = dx * dx + dy * dy;
            if (nearest < 0 || d2 < nearest)
                nearest = d2;
        }
        largest = std::max(largest, nearest);
    }
    if (largest >= 0)
        return float(std::sqrt(largest));
    // The last samples met no hole but ran out of free cells. With cell 1, a ring radius of 3.1
    // gives 2.6. Without outer samples the loop stops at ring 0 and the result is about zero.
    return float(double(ringRadii[d]) - cell * 0.5);
}

void HollowThickDetectJob::clearCells(ThickDetectGrid& grid, int x0, int x1, int y0, int y1)
{
    x0 = std::max(0, x0);
    y0 = std::max(0, y0);
    x1 = std::min(grid.nx - 1, x1);
    y1 = std::min(grid.ny - 1, y1);
    // An empty row range has to stop here, as std::fill needs a start that is not past its end; an
    // empty column range simply skips the loop.
    if (y0 > y1)
        return;
    // A column's cells lie side by side: each column's part is one fill.
    for (int x = x0; x <= x1; ++x) {
        uint8_t* column = grid.data.data() + grid.index(x, 0);
        std::fill(column + y0, column + y1 + 1, uint8_t(0));
    }
}

void HollowThickDetectJob::exec()
{
    // The detector serves the slicer as a holder of state; a run of its own
    // has nothing to compute.
}

void HollowThickDetectJob::hollowThickDetectDone_Slot(void* dat)
{
    if (reportProgress) {
        if (!errorText.isEmpty()) {
            setProgress(0.0f);
            emit infoSig(errorText);
        } else {
            emit pogressSig(0.0f);
            emit infoSig(QString());
        }
    }
    // static_cast from void* neither checks nor adjusts the pointer, so dat must have been passed
    // as a QObject*. deleteLater leaves the deletion to the event loop, so the job is not
    // destroyed in the middle of this slot.
    if (auto* job = static_cast<QObject*>(dat))
        job->deleteLater();
}
