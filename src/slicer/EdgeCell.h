#pragma once

#include <cstdint>
#include <vector>

// A pixel a contour passes through, as the pixel-cell steps of the layer
// composition see it: the grey the contour gives it, what kind of cell it
// is, when the walk along the contour first met it, and the contour edges
// (from point i to point i + 1) that cross it.
struct EdgeCell
{
    enum Kind : uint8_t {
        ordinary = 0,
        finished = 2,
        // Met again from elsewhere: two parts of the contour share it.
        ambiguous = 16,
        atImageBorder = 32,
        // The whole contour lies in it.
        wholeContour = 64,
    };

    int16_t value = 0;
    uint8_t kind = ordinary;
    int32_t order = -1;
    bool touched = false;
    bool listed = false;
    bool firstCell = false;
    std::vector<int32_t> segments;
};
