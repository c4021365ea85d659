/*
 * Stores each preview pixel as two bytes at a fixed place, pixel i at byte 2 * i, so the block's
 * size follows from the pixel count alone.
 */
#include "formats/lumorasPrevImg.h"

#include "formats/PreviewPixels.h"

int lumorasPrevImg::Encoder(const unsigned char* raw, Property* p)
{
    const PreviewPixels pixels(*p);
    encoded.assign(std::size_t(2 * pixels.count()), 0);
    if (pixels.count() == 0) return 1;
    if (!pixels.readable()) return 0;
    for (int64_t i = 0; i < pixels.count(); ++i) {
        const unsigned char* b = raw + pixels.offset(i);
        // The pixel bytes 255, 0, 0 give the word 0xF800, stored as 0x00 then 0xF8.
        const uint16_t word = uint16_t((b[0] >> 3) << 11 | (b[1] >> 2) << 5 | (b[2] >> 3));
        encoded[std::size_t(2 * i)] = uint8_t(word);
        encoded[std::size_t(2 * i + 1)] = uint8_t(word >> 8);
    }
    return 1;
}

// A short block decodes as far as it goes.
int lumorasPrevImg::Decoder(unsigned char* raw, Property* p)
{
    const PreviewPixels pixels(*p);
    if (pixels.count() == 0) return 1;
    if (!pixels.writable()) return 0;
    // Rounds down, so an odd last byte is ignored. Pixels beyond the stored words keep what raw
    // held.
    const int64_t stored = int64_t(encoded.size() / 2);
    for (int64_t i = 0; i < pixels.count() && i < stored; ++i) {
        const uint16_t word = uint16_t(encoded[std::size_t(2 * i)] | encoded[std::size_t(2 * i + 1)] << 8);
        const unsigned char color[4] = {PreviewPixels::expand5(word >> 11), PreviewPixels::expand6((word >> 5) & 0x3F),
                                        PreviewPixels::expand5(word & 0x1F), 255};
        pixels.put(raw, i, color);
    }
    return 1;
}
