/*
 * Packs preview pixels into 16-bit words and unpacks them again. The encoder joins equal
 * neighbours in pixel order and passes each finished run to a helper that picks the one-word or
 * two-word form; the decoder walks the same words and repeats each colour.
 */
#include "formats/lumoraPrevImg.h"

#include "formats/PreviewPixels.h"

namespace {

constexpr int kPreviewMaxRun = 4094;
constexpr uint16_t kRunFlag = 0x20;

} // namespace

void lumoraPrevImg::put_word_(uint16_t word)
{
    encoded.push_back(uint8_t(word));
    encoded.push_back(uint8_t(word >> 8));
}

// Bit 5 belongs to the run flag, so the colour's own bit there is overwritten in both forms. A run
// of 3 gets the count word 0x3002, from which the decoder takes the low 12 bits, 2, and adds 1.
void lumoraPrevImg::put_run_(uint16_t color, int count)
{
    if (count == 1) {
        put_word_(uint16_t(color & ~kRunFlag));
    } else {
        put_word_(uint16_t(color | kRunFlag));
        put_word_(uint16_t((count - 1) | 0x3000));
    }
}

// Runs join pixels whose full 16-bit colour (six bits of byte 1) is equal.
int lumoraPrevImg::Encoder(const unsigned char* raw, Property* p)
{
    if (p->pixel_order == 0) return 1;
    encoded.clear();
    const PreviewPixels pixels(*p);
    if (pixels.count() == 0) return 1;
    if (!pixels.readable()) return 0;
    auto color_at = [&](int64_t i) {
        const unsigned char* b = raw + pixels.offset(i);
        return uint16_t((b[0] >> 3) | ((b[1] >> 2) << 5) | ((b[2] >> 3) << 11));
    };
    // The loop visits pixel 0 again with count at 0, so it matches and no run of length 0 is
    // stored.
    uint16_t run_color = color_at(0);
    int count = 0;
    for (int64_t i = 0; i < pixels.count(); ++i) {
        const uint16_t c = color_at(i);
        if (c == run_color && count < kPreviewMaxRun) {
            ++count;
        } else {
            put_run_(run_color, count);
            run_color = c;
            count = 1;
        }
    }
    // The last run has no following colour to end it, so it is stored here.
    put_run_(run_color, count);
    return 1;
}

int lumoraPrevImg::Decoder(unsigned char* raw, Property* p)
{
    const PreviewPixels pixels(*p);
    if (pixels.count() == 0) return 1;
    if (!pixels.writable()) return 0;
    int64_t at = 0;
    for (std::size_t i = 0; i + 1 < encoded.size() && at < pixels.count();) {
        const uint16_t w0 = uint16_t(encoded[i] | encoded[i + 1] << 8);
        i += 2;
        int run = 1;
        if (w0 & kRunFlag) {
            if (i + 1 >= encoded.size()) break;  // count word missing
            run = ((encoded[i] | encoded[i + 1] << 8) & 0xFFF) + 1;
            i += 2;
        }
        const unsigned char color[4] = {PreviewPixels::expand5(w0 & 0x1F), PreviewPixels::expand5((w0 >> 6) & 0x1F),
                                        PreviewPixels::expand5(w0 >> 11), 255};
        // A run reaching past the last pixel is cut off; if the words run out first, the remaining
        // pixels keep what raw held.
        for (int k = 0; k < run && at < pixels.count(); ++k, ++at) pixels.put(raw, at, color);
    }
    return 1;
}
