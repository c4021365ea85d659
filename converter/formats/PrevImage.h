#pragma once

#include <cstdint>
#include <vector>

// A preview picture in one encoding. The raw buffer holds 4 bytes a pixel:
// three colour bytes and 255. Pixel orders 1 and 2 are the two arrangements
// of the colour bytes (each the reverse of the other); 0 converts nothing.
class PrevImage
{
public:
    struct Property
    {
        int32_t width = 0;
        int32_t height = 0;
        int32_t line_bytes = 0;
        int32_t pixel_order = 0;
    };

    virtual ~PrevImage();

    virtual int Encoder(const unsigned char* raw, Property* property) = 0;
    virtual int Decoder(unsigned char* raw, Property* property) = 0;

    Property property;
    std::vector<unsigned char> encoded;
};
