#pragma once

#include "formats/SliceLayerSource.h"

#include <cstdint>
#include <vector>

class LonelyIsland;

// Writes the pixels the island tools recorded for a layer into the layer
// buffer before a writer encodes it, so the file carries them. Nothing
// happens for a layer outside 0 .. layerCount - 1 or a null buffer; an
// entry outside width x height is ignored. flips: 0 mirror X, 1 mirror Y,
// 2 both, applied in list order. The value written is the colour's low byte.
namespace IslandPixelOverlay {

// The pixels the island tools recorded for a layer, in their stored order.
std::vector<SliceLayerSource::IslandPixel> recordedPixels(const LonelyIsland& island, int layer);

void applyIslandPixels(const std::vector<SliceLayerSource::IslandPixel>& entries, int layer, int layerCount,
                       uint16_t* buffer, int width, int height, const std::vector<int>& flips);
void applyLayerPixels(const std::vector<SliceLayerSource::IslandPixel>& entries, int layer, int layerCount,
                      uint8_t* buffer, int width, int height, const std::vector<int>& flips);

// The buffer index of (x, y) after the flips; -1 outside the image.
int64_t flippedIndex(int x, int y, int width, int height, const std::vector<int>& flips);

} // namespace IslandPixelOverlay
