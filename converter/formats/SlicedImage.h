#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Describes a raw 8-bit layer buffer: pixel (x, y) lies at y * line_bytes + x.
struct SlicedImageProperty
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t line_bytes = 0;  // the width rounded up to a multiple of 4
    int32_t anti_count = 0;  // anti-aliasing level count of the format
    int32_t lit_count = 0;   // set by encoders, reset by decoders
};

// One anti-aliasing level inside an encoded layer.
struct SlicedAntiHeader
{
    int32_t level = 0;
    int32_t offset = 0;      // byte offset of the level's data in the encoded bytes
    int32_t byte_count = 0;
    int32_t lit_count = 0;
};

// A layer image in one encoding. Encoders and decoders work on a caller-owned
// raw buffer described by a SlicedImageProperty; the image's own property is
// what the converter passes.
class SlicedImage
{
public:
    virtual ~SlicedImage();

    // Replaces the encoded bytes and the level table with the encoding of raw.
    virtual int Encoder(const unsigned char* raw, SlicedImageProperty* property) = 0;
    // Writes 8-bit grey values into raw (cleared first); resets the lit count.
    virtual int Decoder(unsigned char* raw, SlicedImageProperty* property) = 0;
    // Like Decoder, but writes 1 for every lit pixel.
    virtual int DecoderBinary(unsigned char* raw, SlicedImageProperty* property) = 0;
    virtual std::shared_ptr<SlicedImage> Clone() const = 0;

    // The most pixels that this many encoded bytes can describe. A layer
    // whose bytes describe fewer pixels than its size is damaged: its size
    // cannot be trusted to size a buffer. Codecs whose runs may span a whole
    // image (gf) keep the default, which bounds nothing.
    virtual uint64_t mostPixels(uint64_t encodedBytes) const;

    // Raw buffer helpers shared by the codecs.
    static void fillImage(unsigned char* buffer, const SlicedImageProperty* property,
                          unsigned char value);
    static int blurImage(unsigned char* buffer, const SlicedImageProperty* property,
                         int radius, int level);
    static int blurImage_2(unsigned char* buffer, const SlicedImageProperty* property, int level);
    static int blurImage_3(unsigned char* buffer, const SlicedImageProperty* property, int level);
    static int blurImage_4(unsigned char* buffer, const SlicedImageProperty* property, int level);
    static int edgeImage(const unsigned char* image, unsigned char* marks,
                         const SlicedImageProperty* property);

    // Whether a file's layer size and level count are ones a converter can
    // hold in memory: at most 65536 pixels a side and 2^28 pixels, at most
    // 256 levels (an 8-bit pixel holds no more).
    static bool acceptableLayerSize(int64_t width, int64_t height, int64_t levels);

    // Size of the raw buffer the image decodes into (height x line bytes);
    // 0 for negative sizes.
    size_t rawBufferSize() const;

    int32_t layer_index = 0;
    SlicedImageProperty property;
    std::vector<SlicedAntiHeader> anti_headers;
    std::vector<unsigned char> encoded;

protected:
    // Copies every member of this image into other (used by Clone).
    void copyTo(SlicedImage& other) const;
};
