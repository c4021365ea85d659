/*
 * Bounds the preview dimensions by side length and by pixel count.
 */
#include "formats/PrevImage.h"

PrevImage::~PrevImage() = default;

bool PrevImage::acceptableSize(int64_t width, int64_t height)
{
    constexpr int64_t maxSide = int64_t(1) << 16;
    constexpr int64_t maxPixels = int64_t(1) << 28;
    // Sides are tested first, so the product can't exceed 2^32.
    return width >= 0 && height >= 0 && width <= maxSide && height <= maxSide && width * height <= maxPixels;
}
