#pragma once

#include "driver/DynamicCreate.h"
#include "formats/SlicedImage.h"

// Lossless layer codec: one LZ4 block of the whole raw buffer, row padding
// included.
class qfzImg : public SlicedImage, public DynamicCreate<qfzImg>
{
public:
    int Encoder(const unsigned char* raw, SlicedImageProperty* property) override;
    int Decoder(unsigned char* raw, SlicedImageProperty* property) override;
    int DecoderBinary(unsigned char* raw, SlicedImageProperty* property) override;
    std::shared_ptr<SlicedImage> Clone() const override;
    uint64_t mostPixels(uint64_t encodedBytes) const override;
};
