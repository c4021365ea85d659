#pragma once

#include "driver/DynamicCreate.h"
#include "formats/SlicedImage.h"

// Layer codec of the gf file: runs of 7-bit grey values over the pixels in
// raw order, rows following each other without padding.
class gfImg : public SlicedImage, public DynamicCreate<gfImg>
{
public:
    int Encoder(const unsigned char* raw, SlicedImageProperty* property) override;
    int Decoder(unsigned char* raw, SlicedImageProperty* property) override;
    int DecoderBinary(unsigned char* raw, SlicedImageProperty* property) override;
    std::shared_ptr<SlicedImage> Clone() const override;

private:
    int decode_(unsigned char* raw, SlicedImageProperty* property, bool binary);
};
