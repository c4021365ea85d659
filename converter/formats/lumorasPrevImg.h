#pragma once
// Preview codec of the lumoras format: one 16-bit word per pixel, low byte
// first (bits 11-15 byte 0, bits 5-10 byte 1, bits 0-4 byte 2), no runs.

#include "driver/DynamicCreate.h"
#include "formats/PrevImage.h"

class lumorasPrevImg : public PrevImage, public DynamicCreate<lumorasPrevImg> {
public:
    int Encoder(const unsigned char* raw, Property* property) override;
    int Decoder(unsigned char* raw, Property* property) override;
};
