#pragma once

#include "driver/DynamicCreate.h"
#include "formats/SlicedImage.h"

#include <memory>

// What every layer codec has alike: it registers with the factory under its
// class name, copies itself whole, and decodes to grey values or to lit
// marks through one routine of its own.
template <typename Codec>
class SlicedImageCodec : public SlicedImage, public DynamicCreate<Codec>
{
public:
    int Decoder(unsigned char* raw, SlicedImageProperty* property) override { return decode_(raw, property, false); }
    int DecoderBinary(unsigned char* raw, SlicedImageProperty* property) override
    {
        return decode_(raw, property, true);
    }
    std::shared_ptr<SlicedImage> Clone() const override
    {
        return std::make_shared<Codec>(static_cast<const Codec&>(*this));
    }

protected:
    // Writes grey values into raw, or 1 for every lit pixel when binary.
    virtual int decode_(unsigned char* raw, SlicedImageProperty* property, bool binary) = 0;
};
