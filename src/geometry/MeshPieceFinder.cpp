/*
 * Offers two independent ways to split triangles into pieces, both of them breadth-first floods.
 * byEdges() spreads from triangle to triangle through the mesh's edge table. byGrid() marks the
 * cells that triangle sides pass through, floods neighbouring marked cells, and numbers the
 * triangles listed in the cells it reaches. cellSizeFor() bounds the memory that this grid takes.
 */
#include "geometry/MeshPieceFinder.h"

#include <cmath>
#include <deque>
#include <unordered_map>

#include "geometry/ModelStruct.h"

namespace {

// Cells with the four layers of margin per axis.
double cellsWithMargin(const QVector3D& extent, double c)
{
    // Counted in double, since the product for a small cell can exceed the integer range. The + 4
    // has to match the counts set in byGrid().
    double n = 1;
    for (int axis = 0; axis < 3; ++axis)
        n *= std::floor(double(extent[axis]) / c) + 4;
    return n;
}

struct Grid
{
    double c = MeshPieceFinder::defaultCell;
    double origin[3] = {0, 0, 0};
    int count[3] = {0, 0, 0};
    // 0 is empty, 1 is marked by a triangle, 2 is already taken by a piece.
    std::vector<uint8_t> cells;

    long long index(const QVector3D& p) const
    {
        long long i[3];
        for (int axis = 0; axis < 3; ++axis) {
            i[axis] = (long long)std::floor((double(p[axis]) - origin[axis]) / c);
            // Clamping puts a point outside the given box into a border cell instead of outside
            // the array.
            i[axis] = std::max(0LL, std::min((long long)count[axis] - 1, i[axis]));
        }
        return i[0] * count[1] * count[2] + i[1] * count[2] + i[2];
    }
};

} // namespace

double MeshPieceFinder::cellSizeFor(const QVector3D& extent)
{
    double c = defaultCell;
    const double floors = std::floor(extent.x() / c) * std::floor(extent.y() / c) * std::floor(extent.z() / c);
    // A cube of side 300 would need nearly a billion default cells, so c becomes cbrt(27000000 /
    // 20000000), about 1.105, which gives 275 cells per axis with the margin.
    if (floors >= cellBound + 1)
        c = std::cbrt(double(extent.x()) * extent.y() * extent.z() / cellBound);
    // A box flat along an axis has no volume to size the cell by: grow the
    // cell until the grid with its margin is within twice the bound.
    while (cellsWithMargin(extent, c) > 2 * cellBound)
        c *= 1.1;
    // For 3000 by 3000 by 0 the product of floors is 0, so c leaves the first step at 0.3 and
    // grows 13 times to about 1.04.
    return c;
}

std::vector<std::vector<int>> MeshPieceFinder::byEdges(const ModelStruct& mesh, const std::atomic<bool>* cancelled,
                                                       void (*progress)(void*, float), void* sink)
{
    std::vector<std::vector<int>> pieces;
    const size_t m = mesh.triangles.size();
    std::vector<bool> visited(m, false);
    for (size_t t = 0; t < m; ++t) {
        if (progress)
            progress(sink, float(t + 1) / float(m));
        // Checked only between pieces, so a cancelled run returns fewer pieces, but those it
        // returns are complete.
        if (cancelled && *cancelled)
            break;
        if (visited[t])
            continue;
        visited[t] = true;
        std::vector<int> piece{int(t)};
        // The piece is its own work queue. It grows inside the loop, so it is walked by index; a
        // push_back may invalidate iterators.
        for (size_t q = 0; q < piece.size(); ++q) {
            const int32_t* idx = &mesh.triangleIndices[size_t(piece[q]) * 3];
            for (int k = 0; k < 3; ++k) {
                const auto edge = mesh.edges.find(ModelStruct::edgeKey(idx[k], idx[(k + 1) % 3]));
                if (edge == mesh.edges.end())
                    continue;
                for (int32_t other : edge->second->tris)
                    if (!visited[size_t(other)]) {
                        // Marked on being queued, not on being processed, so a triangle reachable
                        // over several edges is listed once.
                        visited[size_t(other)] = true;
                        piece.push_back(other);
                    }
            }
        }
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

int MeshPieceFinder::byGrid(const std::vector<Triangle>& triangles, const QVector3D& boxMin,
                            const QVector3D& boxMax, std::vector<int>& pieceOfTriangle)
{
    const QVector3D extent = boxMax - boxMin;
    Grid grid;
    grid.c = cellSizeFor(extent);
    for (int axis = 0; axis < 3; ++axis) {
        const double k = std::floor(extent[axis] / grid.c);
        const double r = extent[axis] - k * grid.c;
        // Centres the box in the grid. For an extent of 1.0 and c = 0.3, k is 3 and r is 0.1: the
        // origin lies 0.55 below the box, and the 7 cells (2.1) leave 0.55 above it too. Points
        // inside the box thus never fall in the outermost layer.
        grid.origin[axis] = boxMin[axis] - (grid.c - r / 2) - grid.c;
        grid.count[axis] = int(k) + 4;
    }
    grid.cells.assign(size_t(grid.count[0]) * size_t(grid.count[1]) * size_t(grid.count[2]), 0);
    const double walkStep = 0.9 * grid.c;
    std::unordered_map<long long, std::vector<int>> cellTriangles;
    for (size_t t = 0; t < triangles.size(); ++t) {
        const Triangle& tri = triangles[t];
        const long long first = grid.index(tri[0]);
        grid.cells[size_t(first)] = 1;
        // Listing the triangle under its first corner is enough, because the cells along its sides
        // are connected and one flood reaches them together.
        cellTriangles[first].push_back(int(t));
        for (int s = 0; s < 3; ++s) {
            const QVector3D a = tri[size_t(s)];
            const QVector3D side = tri[size_t((s + 1) % 3)] - a;
            const float longest = std::max({std::fabs(side.x()), std::fabs(side.y()), std::fabs(side.z())});
            // Steps stay below 0.9 of a cell on every axis, so consecutive samples fall in the
            // same or touching cells and the side leaves no gap. A longest component of 1.0 with c
            // = 0.3 gives n = 4.
            const int n = int(longest / walkStep) + 1;
            for (int j = 1; j < n; ++j)
                grid.cells[size_t(grid.index(a + side * (float(j) / float(n))))] = 1;
            grid.cells[size_t(grid.index(tri[size_t((s + 1) % 3)]))] = 1;
        }
    }
    const long long nz = grid.count[2], nyz = (long long)grid.count[1] * grid.count[2];
    const long long total = (long long)grid.cells.size();
    pieceOfTriangle.assign(triangles.size(), 0);
    int pieces = 0;
    // Pieces are numbered in the map's iteration order, which need not follow the order of the
    // triangles.
    for (const auto& entry : cellTriangles) {
        if (grid.cells[size_t(entry.first)] != 1)
            continue;
        ++pieces;
        grid.cells[size_t(entry.first)] = 2;
        std::deque<long long> queue{entry.first};
        while (!queue.empty()) {
            const long long cell = queue.front();
            queue.pop_front();
            const auto listed = cellTriangles.find(cell);
            if (listed != cellTriangles.end())
                for (int t : listed->second)
                    pieceOfTriangle[size_t(t)] = pieces;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dz = -1; dz <= 1; ++dz) {
                        if (!dx && !dy && !dz)
                            continue;
                        // Flat offsets would wrap into the next row at the grid's border; the
                        // empty outer layer prevents this as long as the triangles lie within the
                        // given box.
                        const long long next = cell + dz + dy * nz + dx * nyz;
                        if (next < 0 || next >= total || grid.cells[size_t(next)] != 1)
                            continue;
                        grid.cells[size_t(next)] = 2;
                        queue.push_back(next);
                    }
        }
    }
    return pieces;
}
