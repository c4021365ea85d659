/*
 * Stores a grey layer as one two-state image per level, each cut into one-byte runs and appended
 * to the same buffer. Encoder works out how many levels light each raw value, then writes the
 * levels from the lowest up and notes their offsets in anti_headers. decode_ does not consult
 * those headers: it counts pixels through the whole buffer, so each level has to cover exactly
 * width times height pixels.
 */
#include "formats/qfsImg.h"

#include "formats/LayerRuns.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kQfsMaxRun = 125;

void appendRun(std::vector<unsigned char>& out, bool lit, int length, int64_t& litCount)
{
    out.push_back(static_cast<unsigned char>((lit ? 0x80 : 0) | length));
    if (lit)
        litCount += length;
}

}  // namespace

int qfsImg::Encoder(const unsigned char* raw, SlicedImageProperty* p)
{
    const int levels = std::max(1, p->anti_count);
    encoded.clear();
    anti_headers.assign(static_cast<size_t>(levels), SlicedAntiHeader());
    const bool hasPixels = p->width > 0 && p->height > 0;

    // Number of levels in which each raw value is lit.
    int litLevels[256];
    // With 4 levels, value 128 gives 2.007, rounded to 2: the pixel is lit in levels 0 and 1 and
    // decodes to 127.
    for (int v = 0; v < 256; ++v)
        litLevels[v] = static_cast<int>(std::roundf(v * levels / 255.0f));

    for (int level = 0; level < levels; ++level) {
        SlicedAntiHeader& header = anti_headers[level];
        header.level = level;
        header.offset = static_cast<int32_t>(encoded.size());
        int64_t lit = 0;
        auto litInLevel = [&](unsigned char v) { return litLevels[v] >= level + 1; };
        auto emitRun = [&](bool state, int64_t run) { appendRun(encoded, state, int(run), lit); };
        // An image without pixels still gives its level one (empty) run byte.
        if (!hasPixels)
            emitRun(false, 0);
        for_each_run(raw, *p, kQfsMaxRun, litInLevel, emitRun);
        header.byte_count = static_cast<int32_t>(encoded.size()) - header.offset;
        header.lit_count = static_cast<int32_t>(lit);
    }
    // A pixel lit in any level is also lit in level 0, so that level's count serves for the whole
    // layer.
    p->lit_count = anti_headers[0].lit_count;
    return 1;
}

int qfsImg::decode_(unsigned char* raw, SlicedImageProperty* p, bool binary)
{
    p->lit_count = 0;
    fillImage(raw, p, 0);
    if (p->width <= 0 || p->height <= 0)
        return 1;
    const int levels = std::max(1, p->anti_count);
    const int step = static_cast<int>(256.0f / levels);
    const int64_t area = int64_t(p->width) * p->height;
    const int64_t total = area * levels;
    int64_t lit = 0;
    int64_t pixel = 0;
    for (size_t at = 0; at < encoded.size() && pixel < total; ++at) {
        const int length = encoded[at] & 0x7F;
        if ((encoded[at] & 0x80) && length > 0) {
            const int64_t end = std::min(pixel + length, total);
            for (int64_t q = pixel; q < end; ++q) {
                // The pixel count runs on through the levels: dividing by area gives the level,
                // the remainder the place in the image. Higher levels come later and overwrite the
                // pixel with their brighter value.
                const int64_t level = q / area;
                const int64_t position = q % area;
                const auto value = static_cast<unsigned char>(step * (level + 1) - 1);
                raw[(position / p->width) * p->line_bytes + position % p->width] =
                    binary ? (value != 0 ? 1 : 0) : value;
                if (level == 0)
                    ++lit;
            }
        }
        pixel += length;
    }
    p->lit_count = static_cast<int32_t>(lit);
    return 1;
}

uint64_t qfsImg::mostPixels(uint64_t encodedBytes) const
{
    // A run byte covers at most 127 pixels.
    return encodedBytes * 127;
}
