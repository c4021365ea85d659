#pragma once

#include <QVector3D>

#include <cstdint>
#include <functional>
#include <vector>

// Voxel picture of a hollowed model, one byte per cell, z varying fastest.
// The shell sweeps mark the cells the surface passes through, the flood
// reaches everything outside, and the dilation turns the cells near the
// surface into the wall band; what stays open is where infill may go.
class HollowCellGrid
{
public:
    enum Cell : uint8_t { open = 0, surface = 1, wall = 2, front = 3 };
    // Cells of margin kept around the box, so that no marked cell touches
    // the border and every cell on the wall band has six neighbours.
    static constexpr int margin = 4;
    // A side this short cannot hold a wall band and an interior.
    static constexpr int minSide = 10;

    // Cubic cells of size cell centred over the box, with a margin of more
    // than 3.5 and at most 4 cells on every side. All cells start open.
    void build(const QVector3D& min, const QVector3D& max, double cell);

    int index(int ix, int iy, int iz) const { return ix * stride + iy * nz + iz; }
    void coordinatesOf(int index, int& ix, int& iy, int& iz) const;
    // Offsets to the six neighbours: -x, +x, -y, +y, -z, +z.
    int neighbourOffset(int direction) const;
    bool allNeighboursClosed(int index) const;

    // Marks the cell holding p as surface; points off the grid's inner part
    // are ignored.
    void markSurface(double x, double y, double z);

    // Outside cells become wall. Refuses (false, grid untouched) when a side
    // is too short; stops early when cancelled() turns true.
    bool floodOutside(const std::function<bool()>& cancelled);
    // Thickens the surface inward by rounds cells and returns the cells of
    // the band's inner face that still border the open interior.
    std::vector<int> wallFront(int rounds);

    double cellX = 0.0, cellY = 0.0, cellZ = 0.0;
    int nx = 0, ny = 0, nz = 0;
    int stride = 0; // ny * nz
    float originX = 0.0f, originY = 0.0f, originZ = 0.0f;
    std::vector<uint8_t> cells;

private:
    void setBorderCells_();
};
