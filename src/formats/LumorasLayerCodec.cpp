/*
 * Turns an image into run bytes and back, one byte per run of equal pixels. Runs are built as a
 * lit bit plus length - 1 and bit-reversed last, so decoding reverses each byte first.
 */
#include "formats/LumorasLayerCodec.h"

#include "formats/CxdlpByteOrder.h"
#include "formats/FormatsLog.h"

#include <algorithm>

namespace {
constexpr int maxRun = 128;

uint8_t reversedByte(uint8_t byte)
{
    char c = char(byte);
    reverseBitsAndBytes(&c, 1);
    return uint8_t(c);
}
} // namespace

uint8_t LumorasLayerCodec::runByte(bool lit, int length)
{
    return reversedByte(uint8_t((lit ? 0x80 : 0x00) | (length - 1)));
}

QByteArray LumorasLayerCodec::encodeLumorasLayer(const uint16_t* samples, int width, int height, int32_t& litPixels)
{
    litPixels = 0;
    QByteArray out;
    const int64_t count = int64_t(width) * int64_t(height);
    int64_t i = 0;
    while (i < count) {
        const bool lit = samples[i] > 127;
        int length = 1;
        // A run is cut at 128 pixels because seven bits hold its length: 300 lit pixels become
        // runs of 128, 128 and 44.
        while (length < maxRun && i + length < count && (samples[i + length] > 127) == lit)
            ++length;
        out.append(char(runByte(lit, length)));
        if (lit)
            litPixels += length;
        i += length;
    }
    return out;
}

bool LumorasLayerCodec::decodeLumorasLayer(const char* runs, int64_t byteCount, int width, int height, uint8_t* out)
{
    const int64_t count = int64_t(width) * int64_t(height);
    // Each run covers at least one pixel, so a longer byte count cannot belong to this image.
    if (byteCount < 0 || byteCount > count) {
        qCWarning(formatsLog) << "LumorasLayerCodec: a layer of" << count << "pixels cannot hold" << byteCount
                              << "runs";
        return false;
    }
    int64_t at = 0;
    for (int64_t k = 0; k < byteCount; ++k) {
        const uint8_t c = reversedByte(uint8_t(runs[k]));
        const int length = (c & 0x7f) + 1;
        if (at + length > count)
            break;
        // Only pixels under a run are written, so the caller must pass a zeroed buffer.
        std::fill(out + at, out + at + length, uint8_t(c >> 7));
        at += length;
    }
    // Runs may cross row ends, so mirroring waits until all are laid out.
    for (int y = 0; y < height; ++y)
        std::reverse(out + int64_t(y) * width, out + int64_t(y + 1) * width);
    return true;
}
