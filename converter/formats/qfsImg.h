#pragma once

#include "formats/SlicedImageCodec.h"

// Layer codec of one run-length block per anti-aliasing level: each run byte
// holds the lit bit (bit 7) and a length of 1 to 125 pixels.
class qfsImg : public SlicedImageCodec<qfsImg>
{
public:
    int Encoder(const unsigned char* raw, SlicedImageProperty* property) override;
    uint64_t mostPixels(uint64_t encodedBytes) const override;

private:
    int decode_(unsigned char* raw, SlicedImageProperty* property, bool binary) override;
};
