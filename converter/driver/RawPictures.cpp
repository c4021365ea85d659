/*
 * Checks sizes and layouts before allocating, then lets the picture's own codec fill a zeroed
 * buffer; a refused picture leaves the caller's buffer untouched.
 */
#include "driver/RawPictures.h"

#include <algorithm>
#include <cstdint>

bool RawPictures::decodePreview(PrevImage& source, std::vector<unsigned char>& raw, PrevImage::Property& description)
{
    const int32_t width = source.property.width;
    const int32_t height = source.property.height;
    if (!PrevImage::acceptableSize(width, height))
        return false;
    description = {width, height, width * 4, 1};
    raw.assign(size_t(width) * 4 * size_t(height), 0);
    if (!raw.empty())
        source.Decoder(raw.data(), &description);
    return true;
}

bool RawPictures::decodeLayer(SlicedImage& source, const SlicedImageProperty& target, std::vector<unsigned char>& raw)
{
    if (!plausibleLayout(source.property) || !plausibleLayout(target) || !dataCoversLayer(source))
        return false;
    // For 4 rows, line lengths of 10 and 12 bytes need 40 and 48 bytes, so 48 are allocated.
    raw.assign(std::max(layerBytes(source.property), layerBytes(target)), 0);
    // A layer without pixels has nothing to decode.
    if (!raw.empty())
        source.Decoder(raw.data(), &source.property);
    return true;
}

bool RawPictures::plausibleLayout(const SlicedImageProperty& p)
{
    // A line may carry up to three bytes of padding: a width of 10 allows 10 to 13 bytes.
    return SlicedImage::acceptableLayerSize(p.width, p.height, 0) && p.line_bytes >= p.width &&
           p.line_bytes - p.width < 4;
}

bool RawPictures::dataCoversLayer(const SlicedImage& layer)
{
    // Negative sizes become 0 before the cast, which would otherwise turn them into huge counts;
    // the 64-bit product cannot overflow.
    const uint64_t pixels = uint64_t(std::max(layer.property.width, 0)) * uint64_t(std::max(layer.property.height, 0));
    return pixels <= layer.mostPixels(layer.encoded.size());
}

size_t RawPictures::layerBytes(const SlicedImageProperty& p)
{
    return size_t(std::max(p.height, 0)) * size_t(std::max(p.line_bytes, 0));
}
