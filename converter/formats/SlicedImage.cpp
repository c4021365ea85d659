#include "formats/SlicedImage.h"

#include <cstdint>
#include <cstring>
#include <map>

#include "formats/LayerImageTools.h"

SlicedImage::~SlicedImage() = default;

uint64_t SlicedImage::mostPixels(uint64_t) const
{
    return UINT64_MAX;
}

size_t SlicedImage::rawBufferSize() const
{
    if (property.height <= 0 || property.line_bytes <= 0)
        return 0;
    return static_cast<size_t>(property.height) * static_cast<size_t>(property.line_bytes);
}

bool SlicedImage::acceptableLayerSize(int64_t width, int64_t height, int64_t levels)
{
    constexpr int64_t maxSide = int64_t(1) << 16;
    constexpr int64_t maxPixels = int64_t(1) << 28;
    return width >= 0 && height >= 0 && width <= maxSide && height <= maxSide &&
           width * height <= maxPixels && levels >= 0 && levels <= 256;
}

void SlicedImage::copyTo(SlicedImage& other) const
{
    other.layer_index = layer_index;
    other.property = property;
    other.anti_headers = anti_headers;
    other.encoded = encoded;
}

void SlicedImage::fillImage(unsigned char* buffer, const SlicedImageProperty* property,
                            unsigned char value)
{
    // Only the width of each row: row padding belongs to the caller.
    if (!buffer || property->width <= 0)
        return;
    for (int32_t y = 0; y < property->height; ++y)
        std::memset(buffer + static_cast<size_t>(y) * property->line_bytes, value,
                    static_cast<size_t>(property->width));
}

namespace {

int blurWithKernel(unsigned char* buffer, const SlicedImageProperty* property, int level,
                   const float* kernel, int length)
{
    std::vector<unsigned char> scratch(
        static_cast<size_t>(property->height > 0 ? property->height : 0) *
        static_cast<size_t>(property->line_bytes > 0 ? property->line_bytes : 0));
    convolve2DSeparable(buffer, scratch.data(), property->line_bytes, property->height, kernel,
                        length, kernel, length);
    grayScaleImage(buffer, scratch.data(), property, level);
    return 1;
}

}  // namespace

int SlicedImage::blurImage_2(unsigned char* buffer, const SlicedImageProperty* property, int level)
{
    static const float kernel[2] = {0.4f, 0.6f};
    return blurWithKernel(buffer, property, level, kernel, 2);
}

int SlicedImage::blurImage_3(unsigned char* buffer, const SlicedImageProperty* property, int level)
{
    static const float kernel[3] = {0.25f, 0.5f, 0.25f};
    return blurWithKernel(buffer, property, level, kernel, 3);
}

int SlicedImage::blurImage_4(unsigned char* buffer, const SlicedImageProperty* property, int level)
{
    static const float kernel[4] = {0.25f, 0.25f, 0.25f, 0.25f};
    return blurWithKernel(buffer, property, level, kernel, 4);
}

int SlicedImage::blurImage(unsigned char* buffer, const SlicedImageProperty* property, int radius,
                           int level)
{
    using Blur = int (*)(unsigned char*, const SlicedImageProperty*, int);
    static const std::map<int, Blur> blurs = {
        {2, &SlicedImage::blurImage_2},
        {3, &SlicedImage::blurImage_3},
        {4, &SlicedImage::blurImage_4},
    };
    if (radius < 0 || radius > 4)
        return 1;
    const auto blur = blurs.find(radius);
    if (blur != blurs.end())
        return blur->second(buffer, property, level);
    if (level != 0)
        grayScaleImage(buffer, buffer, property, level);
    return 1;
}

int SlicedImage::edgeImage(const unsigned char* image, unsigned char* marks,
                           const SlicedImageProperty* property)
{
    const int32_t stride = property->line_bytes;
    for (int32_t y = 1; y + 1 < property->height; ++y) {
        for (int32_t x = 1; x + 1 < property->width; ++x) {
            const size_t at = static_cast<size_t>(y) * stride + x;
            if (image[at] <= 4)
                continue;
            if (image[at - 1] <= 3)
                marks[at] = 1;
            if (image[at - stride] <= 3)
                marks[at] |= 2;
            if (image[at + 1] <= 3)
                marks[at] |= 4;
            if (image[at + stride] <= 3)
                marks[at] |= 8;
        }
    }
    return 1;
}
