#include "formats/GooLayerCodec.h"

#include "slicer/LayerRunImage.h"

#include <algorithm>
#include <cstdlib>

namespace GooLayerCodec {

namespace {

constexpr uint32_t kMaxRun = 0x0FFFFFFF; // what three length bytes can say
// The most bytes one code takes: its kind, a grey and three length bytes.
constexpr size_t kLongestCode = 5;

// The codes a run of `length` pixels is cut into.
size_t codesFor(uint32_t length)
{
    return (size_t(length) + kMaxRun - 1) / kMaxRun;
}

uint8_t* putPlainRun(uint8_t* at, int value, uint32_t c)
{
    const uint8_t kind = value == 0 ? 0x00 : value == 255 ? 0xC0 : 0x40;
    const int extra = c < 16 ? 0 : c < 4096 ? 1 : c < 1048576 ? 2 : 3;
    *at++ = uint8_t(kind | (extra << 4) | (c & 0x0F));
    if (kind == 0x40)
        *at++ = uint8_t(value);
    for (int k = extra; k >= 1; --k)
        *at++ = uint8_t(c >> (4 + 8 * (k - 1)));
    return at;
}

// Writes the codes of one run at `at`, where there is room for them;
// returns their end. Written in place: a layer is tens of thousands of
// runs, and a capacity check per byte cost more than the coding.
uint8_t* putRunAt(uint8_t* at, int value, int previous, uint32_t length, bool differenceCodes)
{
    while (length > 0) {
        const uint32_t c = std::min(length, kMaxRun);
        const int d = value - previous;
        if (differenceCodes && std::abs(d) < 16 && c < 256) {
            const uint8_t base = d > 0 ? 0x80 : 0xA0;
            const uint8_t step = uint8_t(std::abs(d));
            if (c == 1) {
                *at++ = uint8_t(base | step);
            } else {
                *at++ = uint8_t(base | 0x10 | step);
                *at++ = uint8_t(c);
            }
        } else {
            at = putPlainRun(at, value, c);
        }
        length -= c;
        previous = value;
    }
    return at;
}

} // namespace

void putRun(int value, int previous, uint32_t length, Bytes& out, bool differenceCodes)
{
    const size_t start = out.size();
    out.resize(start + kLongestCode * codesFor(length));
    uint8_t* end = putRunAt(out.data() + start, value, previous, length, differenceCodes);
    out.resize(size_t(end - out.data()));
}

void encodeImage(const uint16_t* image, uint32_t pixelCount, Bytes& out, bool differenceCodes)
{
    int previous = 0;
    uint32_t start = 0;
    while (start < pixelCount) {
        const int value = image[start] & 0xFF;
        uint32_t end = start + 1;
        while (end < pixelCount && (image[end] & 0xFF) == value)
            ++end;
        putRun(value, previous, end - start, out, differenceCodes);
        previous = value;
        start = end;
    }
}

void encodeRunImage(const LayerRunImage& image, Bytes& out, bool differenceCodes)
{
    // Every run of the image takes one code at most, and a run longer than
    // a code can say one more per kMaxRun pixels.
    const size_t pixels = size_t(image.width()) * size_t(image.height());
    const size_t start = out.size();
    out.resize(start + kLongestCode * (image.runCount() + pixels / kMaxRun + 1));
    uint8_t* at = out.data() + start;
    // Runs of one grey continue from the end of a row into the next one,
    // as the pixels do.
    int previous = 0;
    int value = -1;
    uint32_t length = 0;
    for (int row = 0; row < image.rowCount(); ++row)
        for (const LayerRunImage::Run* run = image.rowBegin(row); run != image.rowEnd(row); ++run) {
            const int grey = run->grey & 0xFF;
            const uint32_t n = uint32_t(run->last - run->first + 1);
            if (grey == value) {
                length += n;
                continue;
            }
            if (length > 0) {
                at = putRunAt(at, value, previous, length, differenceCodes);
                previous = value;
            }
            value = grey;
            length = n;
        }
    if (length > 0)
        at = putRunAt(at, value, previous, length, differenceCodes);
    out.resize(size_t(at - out.data()));
}

uint32_t decodeRuns(const uint8_t* data, uint32_t length, uint8_t* image, uint32_t pixelCount)
{
    uint32_t at = 0, written = 0;
    int previous = 0;
    while (at < length && written < pixelCount) {
        const uint8_t b = data[at++];
        int value = 0;
        uint32_t count = 1;
        if ((b >> 6) == 2) {
            const int d = b & 0x0F;
            value = (b & 0x20) ? previous - d : previous + d;
            if (b & 0x10) {
                if (at >= length)
                    break;
                count = data[at++];
            }
        } else {
            if ((b >> 6) == 1) {
                if (at >= length)
                    break;
                value = data[at++];
            } else {
                value = (b >> 6) == 3 ? 255 : 0;
            }
            const int extra = (b >> 4) & 0x03;
            if (at + uint32_t(extra) > length)
                break;
            uint32_t high = 0;
            for (int k = 0; k < extra; ++k)
                high = (high << 8) | data[at++];
            count = (b & 0x0Fu) + (high << 4);
        }
        const uint32_t n = std::min(count, pixelCount - written);
        std::fill(image + written, image + written + n, uint8_t(value));
        written += n;
        previous = value;
    }
    return written;
}

uint8_t gooChecksum(const uint8_t* data, uint32_t length)
{
    uint8_t sum = 0;
    for (uint32_t i = 0; i < length; ++i)
        sum = uint8_t(sum + data[i]);
    return uint8_t(~sum);
}

} // namespace GooLayerCodec
