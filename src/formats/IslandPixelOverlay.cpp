#include "formats/IslandPixelOverlay.h"

#include "slicer/LonelyIsland.h"

namespace IslandPixelOverlay {

std::vector<SliceLayerSource::IslandPixel> recordedPixels(const LonelyIsland& island, int layer)
{
    QVector<PixelColor> colours;
    island.getLayerPixelColors(layer, colours);
    std::vector<SliceLayerSource::IslandPixel> out;
    out.reserve(size_t(colours.size()));
    for (const PixelColor& c : colours)
        out.push_back(SliceLayerSource::IslandPixel{c.position.x(), c.position.y(), c.colour});
    return out;
}

int64_t flippedIndex(int x, int y, int width, int height, const std::vector<int>& flips)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return -1;
    const int64_t w = width, h = height;
    int64_t index = int64_t(y) * w + x;
    for (const int code : flips) {
        switch (code) {
        case 0:
            index = index + w - 2 * (index % w) - 1;
            break;
        case 1:
            index = index + w * (h - 2 * (index / w) - 1);
            break;
        case 2:
            index = w * h - index - 1;
            break;
        default:
            break;
        }
    }
    return index;
}

namespace {

template <typename Sample>
void apply(const std::vector<SliceLayerSource::IslandPixel>& entries, int layer, int layerCount, Sample* buffer,
           int width, int height, const std::vector<int>& flips)
{
    if (layer < 0 || layer >= layerCount || !buffer)
        return;
    for (const SliceLayerSource::IslandPixel& e : entries) {
        const int64_t index = flippedIndex(e.x, e.y, width, height, flips);
        if (index >= 0)
            buffer[index] = Sample(e.colour & 0xFFu);
    }
}

} // namespace

void applyIslandPixels(const std::vector<SliceLayerSource::IslandPixel>& entries, int layer, int layerCount,
                       uint16_t* buffer, int width, int height, const std::vector<int>& flips)
{
    apply(entries, layer, layerCount, buffer, width, height, flips);
}

void applyLayerPixels(const std::vector<SliceLayerSource::IslandPixel>& entries, int layer, int layerCount,
                      uint8_t* buffer, int width, int height, const std::vector<int>& flips)
{
    apply(entries, layer, layerCount, buffer, width, height, flips);
}

} // namespace IslandPixelOverlay
