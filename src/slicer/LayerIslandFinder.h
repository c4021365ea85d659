#pragma once

#include <cstdint>
#include <vector>

// Finds the unsupported islands of one layer image: 8-connected patches of
// lit pixels none of which has a lit pixel directly beneath it in the layer
// below. The work buffers are kept between layers, so one finder serves a
// worker for a whole run without reallocating.
class LayerIslandFinder
{
public:
    void resize(int width, int height);

    // current and below are width x height samples in rows; a sample above
    // 0 is lit. The islands replace the previous layer's, each as the pixel
    // indices (y * width + x) in the order the fill reached them.
    void find(const int16_t* current, const int16_t* below);

    const std::vector<std::vector<int>>& islands() const { return islands_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    // Grows the component seeded at `seed`; true when a pixel of it stands
    // on a lit pixel of the layer below.
    bool growComponent_(int seed, const int16_t* current, const int16_t* below);

    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> visited_;
    std::vector<int> component_;
    std::vector<std::vector<int>> islands_;
};
