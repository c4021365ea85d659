#pragma once
// Preview codec of the lumora format: 16-bit little-endian colour words
// (bits 0-4 byte 0, bits 6-10 byte 1, bits 11-15 byte 2); bit 5 marks a run,
// whose length - 1 follows in a count word (bits 12 and 13 set).

#include "driver/DynamicCreate.h"
#include "formats/PrevImage.h"

class lumoraPrevImg : public PrevImage, public DynamicCreate<lumoraPrevImg> {
public:
    int Encoder(const unsigned char* raw, Property* property) override;
    int Decoder(unsigned char* raw, Property* property) override;

private:
    void put_word_(uint16_t word);
    void put_run_(uint16_t color, int count);
};
