#pragma once

#include <cstdint>

// One grey the pixel-cell steps hand to the image: added to one pixel
// (kind 1) or to every pixel from this one up to the next record's (kind 3);
// other kinds add nothing.
struct ColourSpan
{
    enum Kind : uint8_t { onePixel = 1, spanStart = 3, nothing = 4 };

    int32_t pixel = 0;
    uint8_t kind = onePixel;
    int16_t value = 0;
    uint8_t flag = 0;
};
