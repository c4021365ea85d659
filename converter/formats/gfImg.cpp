/*
 * Packs a layer's grey pixels into byte runs and unpacks them again. Encoder scans the pixels for
 * equal neighbours and hands each run to emitRun, which drops the lowest grey bit and writes a
 * value byte, followed by a length for runs longer than one. decode_ reads the same layout back
 * into consecutive pixels. Both work on the encoded buffer, and Encoder also fills a single level
 * header.
 */
#include "formats/gfImg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The largest 30-bit number: 6 bits in the first length byte and 24 in three further ones.
constexpr int64_t kLongestRun = 1073741823;

void emitRun(std::vector<unsigned char>& out, unsigned char value, int64_t length)
{
    // Seven bits remain, so 255 is stored as 127 and decodes to 254.
    const unsigned char stored = value >> 1;
    // Runs beyond the longest length field are stored as several runs.
    for (; length > 0; length -= std::min(length, kLongestRun)) {
        const int64_t n = std::min(length, kLongestRun);
        if (n == 1) {
            out.push_back(stored);
            continue;
        }
        out.push_back(0x80 | stored);
        // The top two bits of the first length byte tell how many more bytes follow, high byte
        // first. A run of 300 is written as 0x41 0x2C.
        if (n < 64) {
            out.push_back(static_cast<unsigned char>(n));
        } else if (n < 16384) {
            out.push_back(static_cast<unsigned char>(0x40 | (n >> 8)));
            out.push_back(static_cast<unsigned char>(n & 0xFF));
        } else if (n < 4194304) {
            out.push_back(static_cast<unsigned char>(0x80 | (n >> 16)));
            out.push_back(static_cast<unsigned char>((n >> 8) & 0xFF));
            out.push_back(static_cast<unsigned char>(n & 0xFF));
        } else {
            out.push_back(static_cast<unsigned char>(0xC0 | (n >> 24)));
            out.push_back(static_cast<unsigned char>((n >> 16) & 0xFF));
            out.push_back(static_cast<unsigned char>((n >> 8) & 0xFF));
            out.push_back(static_cast<unsigned char>(n & 0xFF));
        }
    }
}

}  // namespace

int gfImg::Encoder(const unsigned char* raw, SlicedImageProperty* p)
{
    encoded.clear();
    anti_headers.assign(1, SlicedAntiHeader());
    const int64_t pixels = int64_t(p->width) * p->height;
    int64_t lit = 0;
    // The width is tested too, because two negative sizes give a positive product.
    if (pixels <= 0 || p->width <= 0) {
        // No pixels to read: a lone run byte of value 0.
        encoded.push_back(0x80);
    } else {
        unsigned char value = raw[0];
        int64_t length = 0;
        for (int64_t i = 0; i < pixels; ++i) {
            if (raw[i] == value) {
                ++length;
                continue;
            }
            emitRun(encoded, value, length);
            // Values 1 and 2 are stored as runs but not counted as lit.
            if (value > 2)
                lit += length;
            value = raw[i];
            length = 1;
        }
        // The loop emits a run only when the value changes, so the last one is written here.
        emitRun(encoded, value, length);
        if (value > 2)
            lit += length;
    }
    anti_headers[0] = {0, 0, static_cast<int32_t>(encoded.size()), static_cast<int32_t>(lit)};
    p->lit_count = static_cast<int32_t>(lit);
    return 1;
}

int gfImg::decode_(unsigned char* raw, SlicedImageProperty* p, bool binary)
{
    p->lit_count = 0;
    fillImage(raw, p, 0);
    const int64_t max = p->width > 0 && p->height > 0 ? int64_t(p->width) * p->height : 0;
    // The runs address pixels consecutively, whatever the row padding.
    std::memset(raw, 0, size_t(max));
    int64_t k = 0;
    size_t i = 0;
    while (i < encoded.size()) {
        const unsigned char b = encoded[i++];
        int64_t length = 1;
        if (b >= 0x80) {
            // Data that ends inside a run stops the decoding and keeps the pixels so far; the lone
            // 0x80 of an empty image ends here too.
            if (i >= encoded.size())
                break;
            const unsigned char g = encoded[i++];
            const size_t extra = g >> 6;
            if (i + extra > encoded.size())
                break;
            length = g & 0x3F;
            for (size_t e = 0; e < extra; ++e)
                length = length << 8 | encoded[i++];
        }
        // A run that would pass the last pixel is dropped whole, and the pixel count is returned
        // in place of 1.
        if (k + length > max) {
            std::fputs("pixel index > maxLen", stdout);
            std::fflush(stdout);
            return static_cast<int>(max);
        }
        const unsigned char stored = b & 0x7F;
        const unsigned char value = binary ? (stored != 0 ? 1 : 0) : static_cast<unsigned char>(stored << 1);
        std::fill_n(raw + k, length, value);
        k += length;
    }
    return 1;
}
