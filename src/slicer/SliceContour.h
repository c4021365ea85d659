#pragma once

#include <QVector2D>

#include <cstdint>
#include <vector>

// One closed outline of a layer, in millimetres, first point repeated at the
// end. The kind marker is the raster group: the index of the model's element
// for model outlines, -1 for supports, -2 for rafts.
struct SliceContour
{
    SliceContour(int32_t kindMarker = 0, int32_t value = 0);

    std::vector<QVector2D> points;
    bool outer = false;
    int32_t kindMarker = 0;
    // Nesting number from the layer cut; 0 when none.
    int32_t value = 0;
};
