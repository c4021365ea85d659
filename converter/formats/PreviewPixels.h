#pragma once
// Addressing of a raw preview buffer (line bytes / width bytes a pixel,
// rows top down) and the expansion of 5- and 6-bit channels to bytes.

#include "formats/PrevImage.h"

#include <cmath>
#include <cstdint>
#include <cstring>

class PreviewPixels {
public:
    explicit PreviewPixels(const PrevImage::Property& p)
        : width_(p.width > 0 ? p.width : 0), height_(p.height > 0 ? p.height : 0),
          line_bytes_(p.line_bytes), stride_(width_ > 0 ? p.line_bytes / width_ : 0)
    {
    }

    int64_t count() const { return int64_t(width_) * height_; }
    // Encoders read three colour bytes a pixel, decoders write four.
    bool readable() const { return stride_ >= 3; }
    bool writable() const { return stride_ >= 4; }

    std::size_t offset(int64_t i) const
    {
        return std::size_t(i / width_) * std::size_t(line_bytes_) + std::size_t(stride_) * std::size_t(i % width_);
    }
    void put(unsigned char* raw, int64_t i, const unsigned char color[4]) const
    {
        std::memcpy(raw + offset(i), color, 4);
    }

    static unsigned char expand5(unsigned v) { return (unsigned char)std::floor(double(v) / 31.0 * 255.0); }
    static unsigned char expand6(unsigned v) { return (unsigned char)std::floor(double(v) / 63.0 * 255.0); }

private:
    int32_t width_, height_, line_bytes_, stride_;
};
