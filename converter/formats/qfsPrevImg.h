#pragma once

#include "driver/DynamicCreate.h"
#include "formats/PrevImage.h"

// Preview codec of little-endian RGB565 words, one a pixel.
class qfsPrevImg : public PrevImage, public DynamicCreate<qfsPrevImg>
{
public:
    int Encoder(const unsigned char* raw, Property* property) override;
    int Decoder(unsigned char* raw, Property* property) override;
};
