#pragma once
// Layer codec of the lumoras format: a bit stream, each byte filled from its
// least significant bit, holding the width and height (16 bits each) and
// then one 8-bit code per run: the lit bit and the run length - 1 (1 to 128
// pixels).

#include "formats/SlicedImageCodec.h"

#include <cstdint>

class lumorasImg : public SlicedImageCodec<lumorasImg> {
public:
    int Encoder(const unsigned char* raw, SlicedImageProperty* property) override;
    std::shared_ptr<SlicedImage> Clone() const override;
    uint64_t mostPixels(uint64_t encodedBytes) const override;

    static uint8_t reverse_bits(uint8_t b);

    uint32_t position = 0;   // write position while encoding, read position while decoding
    uint32_t lit_pixels = 0; // counted by the decoders

private:
    int decode_(unsigned char* raw, SlicedImageProperty* property, bool binary) override;
    void put_(uint8_t value);
};
