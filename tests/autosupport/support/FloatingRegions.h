#pragma once

// Which lit pixels of a stack of layer images are connected to the plate.
// The layers are fed from the plate up; a pixel is connected when it belongs
// to an 8-connected patch of its layer that stands on a connected pixel of
// the layer below (every lit pixel of the first layer lies on the plate).
// A patch that is not connected is part of a floating region: one that
// touches nothing below starts a region, one that stands only on a floating
// region continues it until a later patch joins it to the connected part.

#include <algorithm>
#include <cstdint>
#include <vector>

struct FloatingRegion
{
    int firstLayer = 0;
    int lastLayer = 0;
    // Pixels of the patch that started it, and of its largest patch.
    int startPixels = 0;
    int largestPixels = 0;
    // A pixel of the starting patch.
    int x = 0;
    int y = 0;
};

class FloatingRegionTracker
{
public:
    FloatingRegionTracker(int width, int height)
        : width_(width), height_(height), below_(size_t(width) * size_t(height), free_),
          current_(below_.size(), free_), visited_(below_.size(), 0)
    {
    }

    // One layer image, width x height samples in rows; above 0 is lit.
    void addLayer(const int16_t* image)
    {
        std::fill(visited_.begin(), visited_.end(), uint8_t(0));
        std::fill(current_.begin(), current_.end(), free_);
        const int count = width_ * height_;
        for (int i = 0; i < count; ++i)
            if (!visited_[size_t(i)] && image[i] > 0)
                placePatch_(i, image);
        below_.swap(current_);
        ++layer_;
    }

    const std::vector<FloatingRegion>& regions() const { return regions_; }
    int layerCount() const { return layer_; }

private:
    // Pixel states: unlit, connected, or the index of a floating region.
    static constexpr int free_ = -2;
    static constexpr int connected_ = -1;

    void placePatch_(int seed, const int16_t* image)
    {
        patch_.assign(1, seed);
        visited_[size_t(seed)] = 1;
        for (size_t q = 0; q < patch_.size(); ++q) {
            const int x = patch_[q] % width_, y = patch_[q] / width_;
            for (int ny = std::max(0, y - 1); ny <= std::min(height_ - 1, y + 1); ++ny)
                for (int nx = std::max(0, x - 1); nx <= std::min(width_ - 1, x + 1); ++nx) {
                    const int n = ny * width_ + nx;
                    if (!visited_[size_t(n)] && image[n] > 0) {
                        visited_[size_t(n)] = 1;
                        patch_.push_back(n);
                    }
                }
        }
        int state = layer_ == 0 ? connected_ : free_;
        for (const int p : patch_) {
            const int below = below_[size_t(p)];
            if (below == connected_) {
                state = connected_;
                break;
            }
            if (below >= 0 && state == free_)
                state = below;
        }
        if (state == free_) {
            FloatingRegion region;
            region.firstLayer = region.lastLayer = layer_;
            region.startPixels = int(patch_.size());
            region.x = seed % width_;
            region.y = seed / width_;
            state = int(regions_.size());
            regions_.push_back(region);
        }
        if (state >= 0) {
            FloatingRegion& region = regions_[size_t(state)];
            region.lastLayer = layer_;
            region.largestPixels = std::max(region.largestPixels, int(patch_.size()));
        }
        for (const int p : patch_)
            current_[size_t(p)] = state;
    }

    int width_;
    int height_;
    int layer_ = 0;
    std::vector<int> below_;
    std::vector<int> current_;
    std::vector<uint8_t> visited_;
    std::vector<int> patch_;
    std::vector<FloatingRegion> regions_;
};
