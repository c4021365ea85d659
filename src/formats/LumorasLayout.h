#pragma once

#include <QRgb>

#include <cstdint>

// The print values at the start of a ".lumoras" file, in host order. In the
// file every field is big-endian and they follow one another unpadded.
struct LumorasHead
{
    double pixelSize = 0.0;
    double layerHeight = 0.0;
    double exposureTime = 0.0;
    double lightOffTime = 0.0;
    double bottomExposureTime = 0.0;
    int32_t bottomLayerCount = 0;
    double liftHeight = 0.0;
    // Both mm/s.
    double liftSpeed = 0.0;
    double dropSpeed = 0.0;
    double volume = 0.0;
    int32_t previewWidth = 224;
    int32_t fixedA = 42;
    int32_t previewHeight = 168;
    int32_t fixedB = 10;
};

// The record in front of every layer's run bytes, in host order.
struct LumorasLayerHead
{
    int32_t litPixels = 0;
    int32_t reserved0 = 0;
    int32_t reserved1 = 0;
    int32_t width = 0;
    int32_t height = 0;
    // 8 x run byte count + 32.
    int32_t bitLength = 32;
    // Stored big-endian with the bits of each byte reversed.
    int16_t width16 = 0;
    int16_t height16 = 0;
};

// Sizes and the preview pixel packing of ".lumoras" files.
class LumorasLayout
{
public:
    static constexpr int headSize = 92;
    static constexpr int layerHeadSize = 28;
    static constexpr int previewWidth = 224;
    static constexpr int previewHeight = 168;
    static constexpr int previewBytes = previewWidth * previewHeight * 2;
    // The version block the writer stores.
    static constexpr char versionBlock[2] = {0x00, 0x31};

    // 16 bits: blue in 15..11, green in 10..5, red in 4..0 (stored
    // little-endian).
    static uint16_t previewPixel(QRgb colour);

    // The run byte count a layer head announces: ceil(bits / 8) - 4.
    static int64_t runByteCount(const LumorasLayerHead& head);
};
