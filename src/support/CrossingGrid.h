#pragma once

#include <QVector3D>

#include <cstdint>
#include <vector>

// Where the model's surface crosses vertical columns of a regular xy grid,
// as the support-point determination finds it: per cell a list of crossings
// sorted by height. The tip contact search looks here before it tests
// triangles.
struct CrossingRecord
{
    float lowZ = 0.0f;
    float highZ = 0.0f;
    QVector3D point;
    QVector3D normal;
    // 1: a downward-facing surface a tip may touch; 2: the inside of the
    // model; other kinds stop the search.
    uint8_t kind = 0;
};

struct CrossingGrid
{
    double cx = 0.0;
    double cy = 0.0;
    int nx = 0;
    int ny = 0;
    float x0 = 0.0f;
    float y0 = 0.0f;
    // nx * ny lists; cell (ix, iy) is at ix * ny + iy.
    std::vector<std::vector<CrossingRecord>> cells;

    // The cell index of a point (may lie outside 0 .. nx * ny - 1).
    int cellOf(float x, float y) const;
    bool validCell(int cell) const { return cell >= 0 && cell < nx * ny && cell < int(cells.size()); }
    // A record of the cell whose height span overlaps [lowZ, highZ]; -1 when
    // none does.
    int findCrossingIndex(float lowZ, float highZ, int cell) const;
};
