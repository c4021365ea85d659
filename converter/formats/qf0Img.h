#pragma once

#include "formats/SlicedImageCodec.h"

// Layer codec of 16 grey steps in run codes of one byte (steps 1 to 14, up to
// 15 pixels) or two bytes (steps 0 and 15, up to 4095 pixels).
class qf0Img : public SlicedImageCodec<qf0Img>
{
public:
    int Encoder(const unsigned char* raw, SlicedImageProperty* property) override;
    uint64_t mostPixels(uint64_t encodedBytes) const override;

    // The grey step (0 to 15) of a raw value under a level count.
    static int greyStep(unsigned char value, int levels);

private:
    int decode_(unsigned char* raw, SlicedImageProperty* property, bool binary) override;
};
