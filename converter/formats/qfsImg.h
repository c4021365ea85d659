#pragma once

#include "driver/DynamicCreate.h"
#include "formats/SlicedImage.h"

// Layer codec of one run-length block per anti-aliasing level: each run byte
// holds the lit bit (bit 7) and a length of 1 to 125 pixels.
class qfsImg : public SlicedImage, public DynamicCreate<qfsImg>
{
public:
    int Encoder(const unsigned char* raw, SlicedImageProperty* property) override;
    int Decoder(unsigned char* raw, SlicedImageProperty* property) override;
    int DecoderBinary(unsigned char* raw, SlicedImageProperty* property) override;
    std::shared_ptr<SlicedImage> Clone() const override;
    uint64_t mostPixels(uint64_t encodedBytes) const override;

private:
    int decode_(unsigned char* raw, SlicedImageProperty* property, bool binary);
};
