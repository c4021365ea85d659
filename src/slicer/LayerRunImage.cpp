/*
 * Empties a run image for a new size, and expands its closed rows into plain samples.
 */
#include "slicer/LayerRunImage.h"

#include <algorithm>

void LayerRunImage::reset(int width, int height)
{
    width_ = width;
    height_ = height;
    // The first row's start with no end yet, so rowCount() is 0.
    rowStart_.assign(1, 0);
    rowStart_.reserve(size_t(std::max(height, 0)) + 1);
    runs_.clear();
}

void LayerRunImage::expandInto(uint16_t* samples) const
{
    for (int row = 0; row < rowCount(); ++row) {
        uint16_t* line = samples + size_t(row) * size_t(width_);
        // A run's last column is inclusive: 2 to 4 fills three samples.
        for (const Run* run = rowBegin(row); run != rowEnd(row); ++run)
            std::fill(line + run->first, line + run->last + 1, uint16_t(run->grey));
    }
}
