/*
 * Turns a box into a flat array of cells and separates the outside, the wall band and the
 * interior. The state passes between steps through cells, so the order matters: build, markSurface
 * for the sampled points, floodOutside, then wallFront. Neighbour steps are plain index offsets
 * without bounds checks and rely on the closed border the flood lays down.
 */
#include "slicer/HollowCellGrid.h"

#include <deque>

namespace {

// Count and origin along one axis: the box centred, margin cells beyond.
void placeAxis(float lo, float hi, double cell, int& count, float& origin)
{
    const double length = double(hi) - double(lo);
    const int n = int(length / cell);
    // The remainder of the division is split evenly over both ends. With length 10.5 and cell 1, n
    // is 10, the origin lies 3.75 below lo and the 18 cells end 3.75 above hi.
    origin = float(double(lo) - (cell - (length - n * cell) * 0.5) - 3 * cell);
    count = n + 2 * HollowCellGrid::margin;
}

} // namespace

void HollowCellGrid::build(const QVector3D& min, const QVector3D& max, double cell)
{
    cellX = cellY = cellZ = cell;
    placeAxis(min.x(), max.x(), cell, nx, originX);
    placeAxis(min.y(), max.y(), cell, ny, originY);
    placeAxis(min.z(), max.z(), cell, nz, originZ);
    stride = ny * nz;
    cells.assign(size_t(nx) * size_t(ny) * size_t(nz), open);
}

void HollowCellGrid::coordinatesOf(int i, int& ix, int& iy, int& iz) const
{
    ix = i / stride;
    iy = (i % stride) / nz;
    iz = i % nz;
}

int HollowCellGrid::neighbourOffset(int direction) const
{
    const int step[3] = {stride, nz, 1};
    const int d = step[direction / 2];
    return direction % 2 == 0 ? -d : d;
}

bool HollowCellGrid::allNeighboursClosed(int i) const
{
    for (int d = 0; d < 6; ++d)
        if (cells[size_t(i + neighbourOffset(d))] == open)
            return false;
    return true;
}

void HollowCellGrid::markSurface(double x, double y, double z)
{
    const int ix = int((x - originX) / cellX);
    const int iy = int((y - originY) / cellY);
    const int iz = int((z - originZ) / cellZ);
    // The cast truncates toward zero, so a point just below the origin also lands in cell 0 and is
    // dropped here.
    if (ix < 1 || iy < 1 || iz < 1 || ix > nx - 2 || iy > ny - 2 || iz > nz - 2)
        return;
    cells[size_t(index(ix, iy, iz))] = surface;
}

void HollowCellGrid::setBorderCells_()
{
    for (int ix = 0; ix < nx; ++ix)
        for (int iy = 0; iy < ny; ++iy)
            for (int iz = 0; iz < nz; ++iz)
                if (ix == 0 || iy == 0 || iz == 0 || ix == nx - 1 || iy == ny - 1 || iz == nz - 1)
                    cells[size_t(index(ix, iy, iz))] = wall;
}

bool HollowCellGrid::floodOutside(const std::function<bool()>& cancelled)
{
    if (nx < minSide || ny < minSide || nz < minSide)
        return false;
    setBorderCells_();
    std::deque<int> queue{index(1, 1, 1), index(nx - 2, ny - 2, nz - 2)};
    for (int seed : queue)
        cells[size_t(seed)] = wall;
    while (!queue.empty()) {
        // Cancelling still returns true with the flood incomplete, so the caller has to check for
        // it itself.
        if (cancelled && cancelled())
            break;
        const int i = queue.front();
        queue.pop_front();
        for (int d = 0; d < 6; ++d) {
            const int j = i + neighbourOffset(d);
            if (cells[size_t(j)] == open) {
                // Marked when queued, not when taken out, so no cell enters the queue twice.
                cells[size_t(j)] = wall;
                queue.push_back(j);
            }
        }
    }
    return true;
}

std::vector<int> HollowCellGrid::wallFront(int rounds)
{
    std::vector<int> current, next;
    // With the outside already wall, growth from these cells can only go inward.
    for (int i = 0; i < int(cells.size()); ++i)
        if (cells[size_t(i)] == surface)
            current.push_back(i);
    for (int r = 0; r < rounds; ++r) {
        for (int i : current)
            for (int d = 0; d < 6; ++d) {
                const int j = i + neighbourOffset(d);
                if (cells[size_t(j)] == open) {
                    cells[size_t(j)] = front;
                    next.push_back(j);
                }
            }
        for (int i : current)
            cells[size_t(i)] = wall;
        current.clear();
        current.swap(next);
    }
    std::vector<int> kept;
    for (int i : current) {
        // Other front cells count as closed, so only cells touching open space are kept; with
        // rounds 0 these are surface cells.
        if (allNeighboursClosed(i))
            cells[size_t(i)] = wall;
        else
            kept.push_back(i);
    }
    return kept;
}
