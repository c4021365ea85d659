/*
 * Fits a raster of square cells over a box and turns coordinates and segments into cell indices.
 * The constructor leaves nx and ny at 0 for unusable input, so that every bounds test then fails.
 * A segment walk clips its ends with clipToGrid_ before it converts them with toIndex_, which
 * bounds its steps by the size of the grid.
 */
#include "layout/LayoutGrid.h"

#include <algorithm>
#include <cmath>

LayoutGrid::LayoutGrid(float minX, float minY, float maxX, float maxY, double cellSize, int margin)
    : cell(cellSize)
{
    const double w = double(maxX) - double(minX);
    const double h = double(maxY) - double(minY);
    if (!(cellSize > 0.0) || !std::isfinite(cellSize) || !(w >= 0.0) || !(h >= 0.0) || !std::isfinite(w) ||
        !std::isfinite(h) || margin < 0)
        return;
    const double columns = std::floor(w / cellSize), rows = std::floor(h / cellSize);
    // The two extra columns take the remainder and the overhang: w 10, cellSize 3 and margin 0
    // give columns 3, rx 1 and countX 5, so the grid starts 2.5 before minX and ends 2.5 past
    // maxX. The counts stay double until the maxCells test has passed, so the int conversions
    // cannot overflow.
    const double countX = columns + 2.0 * margin + 2.0, countY = rows + 2.0 * margin + 2.0;
    if (countX * countY > double(maxCells))
        return;
    const double rx = w - columns * cellSize;
    const double ry = h - rows * cellSize;
    nx = int(countX);
    ny = int(countY);
    x0 = float(double(minX) - (cellSize - rx / 2.0) - margin * cellSize);
    y0 = float(double(minY) - (cellSize - ry / 2.0) - margin * cellSize);
    cells.assign(size_t(nx) * size_t(ny), 0);
}

QVector2D LayoutGrid::cellCentre(int ix, int iy) const
{
    return QVector2D(float(double(x0) + (ix + 0.5) * cell), float(double(y0) + (iy + 0.5) * cell));
}

int LayoutGrid::toIndex_(double v)
{
    // Far outside any grid (or not a number): a value that every bounds
    // test rejects, never an overflowing conversion.
    const double limit = 1e9;
    if (!(v > -limit))
        return -int(limit);
    if (v > limit)
        return int(limit);
    return int(std::floor(v));
}

bool LayoutGrid::clipToGrid_(double& ax, double& ay, double& bx, double& by) const
{
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by))
        return false;
    const double lo[2] = {-1.0, -1.0}, hi[2] = {double(nx) + 1.0, double(ny) + 1.0};
    const double start[2] = {ax, ay}, delta[2] = {bx - ax, by - ay};
    double t0 = 0.0, t1 = 1.0;
    for (int axis = 0; axis < 2; ++axis) {
        // Parallel to this axis's bounds there is no crossing to compute, and dividing by delta
        // would fail.
        if (delta[axis] == 0.0) {
            if (start[axis] < lo[axis] || start[axis] > hi[axis])
                return false;
            continue;
        }
        double ta = (lo[axis] - start[axis]) / delta[axis];
        double tb = (hi[axis] - start[axis]) / delta[axis];
        if (ta > tb)
            std::swap(ta, tb);
        // The kept stretch only shrinks. With nx 10, a segment from x -100 to 100 gets t0 0.495
        // and t1 0.555, hence ends at -1 and 11.
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1)
            return false;
    }
    bx = start[0] + delta[0] * t1;
    by = start[1] + delta[1] * t1;
    ax = start[0] + delta[0] * t0;
    ay = start[1] + delta[1] * t0;
    return true;
}
