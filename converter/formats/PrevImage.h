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

    // Whether a preview size read from a file is one a raw buffer of 4 bytes
    // a pixel can be laid out for: at most 65536 pixels a side and 2^28
    // pixels. Readers also check that the file holds the pixels.
    static bool acceptableSize(int64_t width, int64_t height);

    Property property;
    std::vector<unsigned char> encoded;
};
