#pragma once
// Layer codec of the lumora format: one block of run bytes per
// anti-aliasing level (bit 7 lit, bits 0-6 the run length, 1 to 125).

#include "formats/SlicedImageCodec.h"

class lumoraImg : public SlicedImageCodec<lumoraImg> {
public:
    int Encoder(const unsigned char* raw, SlicedImageProperty* property) override;
    std::shared_ptr<SlicedImage> Clone() const override;
    uint64_t mostPixels(uint64_t encodedBytes) const override;

private:
    int decode_(unsigned char* raw, SlicedImageProperty* property, bool binary) override;
    void encode_level_(const unsigned char* raw, const SlicedImageProperty* property, int level);
};
