#pragma once

#include "formats/SlicedImageCodec.h"

// Layer codec of the gf file: runs of 7-bit grey values over the pixels in
// raw order, rows following each other without padding.
class gfImg : public SlicedImageCodec<gfImg>
{
public:
    int Encoder(const unsigned char* raw, SlicedImageProperty* property) override;

private:
    int decode_(unsigned char* raw, SlicedImageProperty* property, bool binary) override;
};
