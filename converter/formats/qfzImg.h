#pragma once

#include "formats/SlicedImageCodec.h"

// Lossless layer codec: one LZ4 block of the whole raw buffer, row padding
// included.
class qfzImg : public SlicedImageCodec<qfzImg>
{
public:
    int Encoder(const unsigned char* raw, SlicedImageProperty* property) override;
    uint64_t mostPixels(uint64_t encodedBytes) const override;

private:
    int decode_(unsigned char* raw, SlicedImageProperty* property, bool binary) override;
};
