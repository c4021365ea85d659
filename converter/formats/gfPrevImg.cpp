/*
 * Converts previews between four-byte pixels in padded rows and packed three-byte groups. Encoder
 * stores the first three bytes of a pixel in reverse; Decoder undoes that for pixel_order 1 and
 * keeps the stored order for 2.
 */
#include "formats/gfPrevImg.h"

#include <algorithm>

int gfPrevImg::Encoder(const unsigned char* raw, Property* p)
{
    // Order 0 leaves encoded as it was.
    if (p->pixel_order == 0)
        return 1;
    const int32_t width = std::max(0, p->width), height = std::max(0, p->height);
    encoded.resize(size_t(width) * height * 3);
    size_t at = 0;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const unsigned char* pixel = raw + int64_t(y) * p->line_bytes + 4 * x;
            encoded[at++] = pixel[2];
            encoded[at++] = pixel[1];
            encoded[at++] = pixel[0];
        }
    }
    return 1;
}

int gfPrevImg::Decoder(unsigned char* raw, Property* p)
{
    if (p->width <= 0 || p->height <= 0 || encoded.size() <= 2)
        return 1;
    const int32_t bytesPerPixel = p->line_bytes / p->width;
    // Four bytes are written per pixel, so narrower rows are refused.
    if (bytesPerPixel < 4 || (p->pixel_order != 1 && p->pixel_order != 2))
        return 1;
    // Short data fills only the leading pixels, and surplus data is ignored.
    const size_t groups = std::min(encoded.size() / 3, size_t(p->width) * p->height);
    for (size_t i = 0; i < groups; ++i) {
        const unsigned char* s = encoded.data() + 3 * i;
        unsigned char* pixel = raw + int64_t(i % p->width) * bytesPerPixel + int64_t(i / p->width) * p->line_bytes;
        const bool reversed = p->pixel_order == 1;
        pixel[0] = reversed ? s[2] : s[0];
        pixel[1] = s[1];
        pixel[2] = reversed ? s[0] : s[2];
        pixel[3] = 255;
    }
    return 1;
}
