/*
 * Brightens and filters 8-bit images in memory and exports layers and previews as PNG streams. The
 * filters work on raw buffers owned by the caller. Both exports let the codec object decode itself
 * into a temporary buffer, then hand the pixels to one shared encoder, and report failure with an
 * empty pointer.
 */
#include "formats/LayerImageTools.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <lodepng.h>

const unsigned char grayScaleTable[8] = {16, 32, 48, 64, 80, 96, 112, 128};

int grayScaleImage(unsigned char* destination, const unsigned char* source,
                   const SlicedImageProperty* property, int level)
{
    // Level 1 uses index 0, so level 2 adds 32: a source of 240 gives 272 and is stored as 255.
    // While boosting, a source of 2 or less leaves the destination byte as it was.
    const bool boost = level >= 1 && level <= static_cast<int>(sizeof(grayScaleTable));
    const int add = boost ? grayScaleTable[level - 1] : 0;
    for (int32_t y = 0; y < property->height; ++y) {
        // Rows advance by line_bytes but only width pixels are visited, so padding bytes keep
        // their contents.
        const size_t row = static_cast<size_t>(y) * property->line_bytes;
        for (int32_t x = 0; x < property->width; ++x) {
            const unsigned char s = source[row + x];
            if (!boost)
                destination[row + x] = s;
            else if (s > 2)
                destination[row + x] = static_cast<unsigned char>(s + add > 255 ? 255 : s + add);
        }
    }
    return 1;
}

namespace {

// One direction of the separable filter over n samples spaced by stride.
// The first c outputs of an even kernel are aligned one sample later than
// the rest; samples outside the line count as 0.
template <typename In>
void convolveLine(const In* in, float* out, int n, size_t stride, const float* k, int length)
{
    const int c = length / 2;
    auto sample = [&](int i) { return i >= 0 && i < n ? static_cast<float>(in[i * stride]) : 0.0f; };
    for (int j = 0; j < n; ++j) {
        float sum = 0.0f;
        // Near the start the kernel overhangs the line. With 5 entries c is 2, and output 0 is
        // in[0] * k[2] + in[1] * k[1] + in[2] * k[0].
        if (j < c) {
            for (int t = 0; t <= c + j; ++t)
                sum += sample(t) * k[c + j - t];
        } else {
            // Outputs within c of the end use fewer kernel entries: with 5 entries and 10 samples,
            // output 9 stops at m = 2, which is sample 9.
            const int last = j < n - c ? length - 1 : length - 1 - (j - (n - c) + 1);
            for (int m = 0; m <= last; ++m)
                sum += sample(j - c + m) * k[length - 1 - m];
        }
        out[j * stride] = sum;
    }
}

}  // namespace

bool convolve2DSeparable(const unsigned char* input, unsigned char* output, int sizeX, int sizeY,
                         const float* kernelX, int kernelXLength, const float* kernelY,
                         int kernelYLength)
{
    if (!input || !output || !kernelX || !kernelY || sizeX <= 0 || kernelXLength <= 0 ||
        sizeY <= 0 || kernelYLength <= 0)
        return false;
    const size_t width = static_cast<size_t>(sizeX);
    // The passes exchange floats, so nothing is rounded between them. The output is written after
    // the last read of the input, so both may be the same buffer.
    std::vector<float> rows(width * sizeY);
    for (int y = 0; y < sizeY; ++y)
        convolveLine(input + y * width, rows.data() + y * width, sizeX, 1, kernelX, kernelXLength);
    std::vector<float> columns(width * sizeY);
    for (int x = 0; x < sizeX; ++x)
        convolveLine(rows.data() + x, columns.data() + x, sizeY, width, kernelY, kernelYLength);
    // The magnitude is rounded and kept modulo 256: 259.6 becomes 260 and is stored as 4.
    for (size_t i = 0; i < columns.size(); ++i)
        output[i] = static_cast<unsigned char>(static_cast<long long>(std::fabs(columns[i]) + 0.5f) % 256);
    return true;
}

int cpuAAx16(unsigned char* buffer, const SlicedImageProperty* property)
{
    return SlicedImage::blurImage_2(buffer, property, 2);
}

namespace {

// The pixels must be packed without row padding, 8 bits per channel, because the encoder derives
// the row size from width and colour type.
std::shared_ptr<std::stringstream> pngStream(const std::vector<unsigned char>& pixels,
                                             unsigned width, unsigned height,
                                             LodePNGColorType colour)
{
    std::vector<unsigned char> png;
    if (lodepng::encode(png, pixels.data(), width, height, colour, 8) != 0)
        return nullptr;
    auto stream = std::make_shared<std::stringstream>(
        std::ios::in | std::ios::out | std::ios::binary);
    stream->write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return stream;
}

}  // namespace

std::shared_ptr<std::stringstream> previmg_to_sstream(std::shared_ptr<PrevImage> preview)
{
    if (!preview || preview->property.width <= 0 || preview->property.height <= 0)
        return nullptr;
    // These settings are written into the caller's object and remain after the call. Four bytes
    // per pixel, 896 per row for a width of 224, match the RGBA buffer below.
    preview->property.pixel_order = 2;
    preview->property.line_bytes = 4 * preview->property.width;
    std::vector<unsigned char> rgba(static_cast<size_t>(preview->property.line_bytes) *
                                    preview->property.height);
    preview->Decoder(rgba.data(), &preview->property);
    return pngStream(rgba, preview->property.width, preview->property.height, LCT_RGBA);
}

std::shared_ptr<std::stringstream> layerimg_to_sstream(std::shared_ptr<SlicedImage> layer)
{
    // A row shorter than width would make the copy below read into the next row, and past the
    // buffer on the last one.
    if (!layer || layer->property.width <= 0 || layer->property.height <= 0 ||
        layer->property.line_bytes < layer->property.width)
        return nullptr;
    // Decode at the padded row size, then drop the padding for the PNG.
    std::vector<unsigned char> raw(layer->rawBufferSize());
    layer->Decoder(raw.data(), &layer->property);
    const size_t width = static_cast<size_t>(layer->property.width);
    std::vector<unsigned char> grey(width * layer->property.height);
    for (int32_t y = 0; y < layer->property.height; ++y)
        std::copy_n(raw.begin() + static_cast<size_t>(y) * layer->property.line_bytes, width,
                    grey.begin() + y * width);
    return pngStream(grey, layer->property.width, layer->property.height, LCT_GREY);
}
