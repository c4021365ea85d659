#include "formats/lumoraImg.h"

#include "formats/LayerRuns.h"

#include <cmath>

namespace {

constexpr int kMaxRun = 125;

} // namespace

int lumoraImg::Encoder(const unsigned char* raw, SlicedImageProperty* property)
{
    const int levels = property->anti_count > 0 ? property->anti_count : 0;
    encoded.clear();
    anti_headers.assign(std::size_t(levels), SlicedAntiHeader());
    for (int l = 0; l < levels; ++l) encode_level_(raw, property, l);
    property->lit_count = levels > 0 ? anti_headers[0].lit_count : 0;
    return 1;
}

// A pixel is lit in level l when its value, scaled to the image's own level
// count, rounds to more than l.
void lumoraImg::encode_level_(const unsigned char* raw, const SlicedImageProperty* p, int level)
{
    SlicedAntiHeader& entry = anti_headers[std::size_t(level)];
    entry.level = level;
    entry.offset = int32_t(encoded.size());
    const float scale = float(property.anti_count);
    auto lit = [&](unsigned char v) { return std::roundf(float(v) * scale / 255.0f) >= float(level + 1); };
    auto emit_run = [&](bool state, int count) {
        encoded.push_back(uint8_t((state ? 0x80 : 0) | count));
        if (state) entry.lit_count += count;
    };

    // An image without pixels still gives its level one (empty) run byte.
    if (p->width <= 0 || p->height <= 0) emit_run(false, 0);
    for_each_run(raw, *p, kMaxRun, lit, emit_run);
    entry.byte_count = int32_t(encoded.size()) - entry.offset;
}

// The levels follow one another, so a pixel ends with the grey of the
// highest level it is lit in.
int lumoraImg::decode_(unsigned char* raw, SlicedImageProperty* p, bool binary)
{
    fillImage(raw, p, 0);
    p->lit_count = 0;
    const int64_t w = p->width > 0 ? p->width : 0, h = p->height > 0 ? p->height : 0;
    const int64_t levels = p->anti_count > 0 ? p->anti_count : 0;
    const int64_t area = w * h, total = levels * area;
    const int step = levels > 0 ? int(256.0f / float(levels)) : 0;
    int64_t pos = 0;
    for (std::size_t i = 0; i < encoded.size() && pos < total; ++i) {
        const unsigned char b = encoded[i];
        const int run = b & 0x7F;
        if ((b & 0x80) && run) {
            for (int64_t q = pos; q < pos + run && q < total; ++q) {
                const int64_t level = q / area, at = q % area;
                const uint8_t grey = uint8_t(step * (level + 1) - 1);
                raw[std::size_t(at / w) * std::size_t(p->line_bytes) + std::size_t(at % w)] =
                    binary ? uint8_t(grey != 0) : grey;
                if (level == 0) ++p->lit_count;
            }
        }
        pos += run;
    }
    return 1;
}

std::shared_ptr<SlicedImage> lumoraImg::Clone() const
{
    auto copy = std::make_shared<lumoraImg>();
    copyTo(*copy);
    return copy;
}

uint64_t lumoraImg::mostPixels(uint64_t encodedBytes) const
{
    // A run byte covers at most 127 pixels.
    return encodedBytes * 127;
}
