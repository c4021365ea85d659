/*
 * Scans a layer image for lit pixels not yet visited, floods the patch around each one, and keeps
 * the patches that found no support below. The visited marks tie the scan to the fill, so each lit
 * pixel joins exactly one patch.
 */
#include "slicer/LayerIslandFinder.h"

#include <algorithm>

void LayerIslandFinder::resize(int width, int height)
{
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    visited_.assign(size_t(width_) * size_t(height_), 0);
    component_.clear();
    islands_.clear();
}

void LayerIslandFinder::find(const int16_t* current, const int16_t* below)
{
    islands_.clear();
    if (!current || !below)
        return;
    std::fill(visited_.begin(), visited_.end(), 0);
    const int count = width_ * height_;
    for (int i = 0; i < count; ++i) {
        if (visited_[size_t(i)] || current[i] <= 0)
            continue;
        if (!growComponent_(i, current, below))
            islands_.push_back(component_);
    }
}

bool LayerIslandFinder::growComponent_(int seed, const int16_t* current, const int16_t* below)
{
    component_.clear();
    component_.push_back(seed);
    // Marked when queued, not when taken out, so no pixel enters the list twice.
    visited_[size_t(seed)] = 1;
    // The seed is tested here because the loop tests just the neighbours it adds.
    bool supported = below[seed] > 0;
    // The list itself is the fill queue: no recursion on large patches.
    for (size_t q = 0; q < component_.size(); ++q) {
        // With a width of 10, index 23 is x 3, y 2.
        const int x = component_[q] % width_;
        const int y = component_[q] / width_;
        for (int dy = -1; dy <= 1; ++dy) {
            const int ny = y + dy;
            if (ny < 0 || ny >= height_)
                continue;
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx;
                if ((dx == 0 && dy == 0) || nx < 0 || nx >= width_)
                    continue;
                const int n = ny * width_ + nx;
                if (visited_[size_t(n)] || current[n] <= 0)
                    continue;
                visited_[size_t(n)] = 1;
                component_.push_back(n);
                // The fill goes on once support is found; stopping would leave the rest of the
                // patch to be seeded again and perhaps reported as an island.
                if (!supported && below[n] > 0)
                    supported = true;
            }
        }
    }
    return supported;
}
