/*
 * Turns a layer into bit-reversed bytes, four for its size and then one per run, and back into
 * pixels. Both directions go through reverse_bits, which is its own inverse. The decoder compares
 * the stored size with the caller's before it touches the buffer.
 */
#include "formats/lumorasImg.h"

#include "formats/LayerRuns.h"

#include <cmath>

namespace {

constexpr int kLumorasMaxRun = 128;

} // namespace

// Bit i moves to bit 7 - i, so 0x06 becomes 0x60.
uint8_t lumorasImg::reverse_bits(uint8_t b)
{
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1u << i)) r |= uint8_t(0x80u >> i);
    return r;
}

void lumorasImg::put_(uint8_t value)
{
    encoded.push_back(reverse_bits(value));
    position = uint32_t(encoded.size());
}

int lumorasImg::Encoder(const unsigned char* raw, SlicedImageProperty* p)
{
    encoded.clear();
    position = 0;
    const uint16_t w16 = uint16_t(p->width), h16 = uint16_t(p->height);
    put_(uint8_t(w16 >> 8));
    put_(uint8_t(w16));
    put_(uint8_t(h16 >> 8));
    put_(uint8_t(h16));

    // A pixel is lit when its value times the level count, divided by 16, rounds to 1 or more:
    // from value 8 at one level, from 2 at four. A count of 0 lights nothing.
    const float scale = float(property.anti_count) * 0.0625f;
    auto lit = [&](unsigned char v) { return std::roundf(float(v) * scale) >= 1.0f; };
    int32_t lit_total = 0;
    auto emit_run = [&](bool state, int count) {
        // A count above 128 would spill into the lit bit. A lit run of 3 gives 0x82, stored
        // reversed as 0x41.
        put_(uint8_t((state ? 0x80 : 0) | (count - 1)));
        if (state) lit_total += count;
    };

    for_each_run(raw, *p, kLumorasMaxRun, lit, emit_run);
    anti_headers.assign(1, SlicedAntiHeader{0, 0, int32_t(encoded.size()), lit_total});
    p->lit_count = lit_total;
    return 1;
}

// An image of another size than the caller's buffer is refused untouched.
int lumorasImg::decode_(unsigned char* raw, SlicedImageProperty* p, bool binary)
{
    position = 0;
    lit_pixels = 0;
    if (encoded.size() < 4) return 0;
    const int w = int(reverse_bits(encoded[0])) << 8 | reverse_bits(encoded[1]);
    const int h = int(reverse_bits(encoded[2])) << 8 | reverse_bits(encoded[3]);
    if (w != p->width || h != p->height) return 0;
    position = 4;

    fillImage(raw, p, 0);
    const int levels = p->anti_count > 0 ? p->anti_count : 1;
    // One level gives 255, four give 63.
    const uint8_t grey = uint8_t(int(256.0f / float(levels)) - 1);
    const uint8_t value = binary ? uint8_t(grey != 0) : grey;
    const int64_t area = int64_t(w) * h;
    // A width of 0 makes the area 0, so the divisions by w are not reached.
    for (int64_t pos = 0; position < encoded.size() && pos < area; ++position) {
        const uint8_t code = reverse_bits(encoded[position]);
        const int run = (code & 0x7F) + 1;
        if (code & 0x80) {
            for (int64_t q = pos; q < pos + run && q < area; ++q)
                raw[std::size_t(q / w) * std::size_t(p->line_bytes) + std::size_t(q % w)] = value;
            lit_pixels += uint32_t(run);
        }
        pos += run;
    }
    return 1;
}

std::shared_ptr<SlicedImage> lumorasImg::Clone() const
{
    auto copy = std::make_shared<lumorasImg>();
    copyTo(*copy);
    // These two members are declared in this class, so they are carried over here.
    copy->position = position;
    copy->lit_pixels = lit_pixels;
    return copy;
}

uint64_t lumorasImg::mostPixels(uint64_t encodedBytes) const
{
    // After the 4 size bytes, a run byte covers at most 128 pixels.
    return encodedBytes * 128;
}
