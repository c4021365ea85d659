/*
 * Converts a preview between rows of 8-bit colour pixels in raw and packed 16-bit words in
 * encoded. Encoder builds encoded from raw; Decoder expands the words into raw in the channel
 * order that pixel_order selects. Both return 1 even where they leave their output unchanged.
 */
#include "formats/qfsPrevImg.h"

#include <algorithm>
#include <cmath>

int qfsPrevImg::Encoder(const unsigned char* raw, Property* p)
{
    if (p->pixel_order == 0)
        return 1;
    const int32_t width = std::max(0, p->width), height = std::max(0, p->height);
    encoded.assign(size_t(width) * height * 2, 0);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const unsigned char* pixel = raw + int64_t(y) * p->line_bytes + 4 * x;
            // Red 255, green 128 and blue 0 give 0xFC00, stored as the bytes 00 FC.
            const uint16_t word = static_cast<uint16_t>((pixel[0] >> 3) << 11 | (pixel[1] >> 2) << 5 |
                                                        (pixel[2] >> 3));
            const size_t at = 2 * (size_t(y) * width + x);
            encoded[at] = static_cast<unsigned char>(word & 0xFF);
            encoded[at + 1] = static_cast<unsigned char>(word >> 8);
        }
    }
    return 1;
}

int qfsPrevImg::Decoder(unsigned char* raw, Property* p)
{
    if (p->width <= 0 || p->height <= 0 || (p->pixel_order != 1 && p->pixel_order != 2))
        return 1;
    // line_bytes describes raw here. Four bytes a pixel are needed because the fourth, opaque byte
    // is written too.
    const int32_t bytesPerPixel = p->line_bytes / p->width;
    if (bytesPerPixel < 4)
        return 1;
    // Short data fills just the first pixels; the rest of raw stays as it was.
    const size_t words = std::min(encoded.size() / 2, size_t(p->width) * p->height);
    for (size_t i = 0; i < words; ++i) {
        const unsigned word = encoded[2 * i] | unsigned(encoded[2 * i + 1]) << 8;
        // The full 31 maps to 255, and 16 maps to 131 after rounding down.
        const auto red = static_cast<unsigned char>(std::floor(((word >> 11) & 0x1F) / 31.0 * 255));
        const auto green = static_cast<unsigned char>(std::floor(((word >> 5) & 0x3F) / 63.0 * 255));
        const auto blue = static_cast<unsigned char>(std::floor((word & 0x1F) / 31.0 * 255));
        unsigned char* pixel = raw + int64_t(i / p->width) * p->line_bytes + int64_t(i % p->width) * bytesPerPixel;
        pixel[0] = p->pixel_order == 1 ? red : blue;
        pixel[1] = green;
        pixel[2] = p->pixel_order == 1 ? blue : red;
        pixel[3] = 255;
    }
    return 1;
}
