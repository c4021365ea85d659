#pragma once

#include "driver/DynamicCreate.h"
#include "formats/PrevImage.h"

// Preview codec of the gf file: three bytes a pixel, rows without padding.
class gfPrevImg : public PrevImage, public DynamicCreate<gfPrevImg>
{
public:
    int Encoder(const unsigned char* raw, Property* property) override;
    int Decoder(unsigned char* raw, Property* property) override;
};
