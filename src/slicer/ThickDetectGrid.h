#pragma once

#include <cstdint>
#include <vector>

// The square cell grid the wall-thickness grassfire runs on. Cell (x, y)
// is data[x * ny + y]; its flag bits are HollowThickDetectJob's.
struct ThickDetectGrid
{
    double cellX = 0.0;
    double cellY = 0.0;
    int nx = 0;
    int ny = 0;
    float x0 = 0.0f;
    float y0 = 0.0f;
    std::vector<uint8_t> data;
    // Cell boundaries x0 + i * cell, and the same times 1000, truncated.
    std::vector<float> xs, ys;
    std::vector<int> xs1000, ys1000;
    int coordinateScale = 1000;

    int index(int x, int y) const { return x * ny + y; }
};
