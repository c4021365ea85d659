/*
 * Packs an 8-bit grey layer into runs of equal grey step and unpacks it again. Encoder maps raw
 * values to steps through a table built with greyStep, and emitRun turns the runs into codes.
 * decode_ merges neighbouring codes of one value and hands them to RunWriter, which keeps the
 * position in the image. Both directions leave the number of lit pixels in the property's
 * lit_count.
 */
#include "formats/qf0Img.h"

#include "formats/LayerRuns.h"

#include <algorithm>
#include <cmath>

namespace {

// Step 0 is black; any other step gives the top of its band of 16 values, so step 1 gives 31 and
// step 15 gives 255.
int stepValue(int step)
{
    return step == 0 ? 0 : 16 * step + 15;
}

bool twoByteStep(int step)
{
    return step == 0 || step == 15;
}

// A run longer than its code can hold is split into full codes and a remainder of at least 1. Step
// 15 with 5000 pixels gives FF FF for 4095 pixels, then F3 89 for the other 905.
void emitRun(std::vector<unsigned char>& out, int step, int64_t length, int64_t& lit)
{
    if (length <= 0)
        return;
    if (step != 0)
        lit += length;
    const unsigned char high = static_cast<unsigned char>(step << 4);
    if (twoByteStep(step)) {
        for (; length > 4095; length -= 4095) {
            out.push_back(high | 0x0F);
            out.push_back(0xFF);
        }
        out.push_back(static_cast<unsigned char>(high | (length >> 8)));
        out.push_back(static_cast<unsigned char>(length & 0xFF));
        return;
    }
    for (; length > 15; length -= 15)
        out.push_back(high | 0x0F);
    out.push_back(static_cast<unsigned char>(high | length));
}

// Writes decoded runs row by row, never past the last pixel.
class RunWriter
{
public:
    RunWriter(unsigned char* raw, const SlicedImageProperty& property, bool binary)
        : raw_(raw), width_(property.width), stride_(property.line_bytes), binary_(binary),
          total_(int64_t(property.width) * property.height)
    {
    }

    int64_t flush(int value, int64_t count)
    {
        count = std::min(count, total_ - written_);
        if (count <= 0)
            return 0;
        // stepValue gives 0 or at least 31, so the test for more than 2 separates black from lit.
        const unsigned char pixel = binary_ ? (value > 2 ? 1 : 0) : static_cast<unsigned char>(value);
        for (int64_t left = count; left > 0;) {
            // Rows are filled one at a time because line_bytes may exceed the width; the padding
            // bytes between rows are left alone.
            const int64_t span = std::min<int64_t>(left, width_ - x_);
            std::fill_n(raw_ + int64_t(y_) * stride_ + x_, span, pixel);
            left -= span;
            x_ += static_cast<int32_t>(span);
            if (x_ == width_) {
                x_ = 0;
                ++y_;
            }
        }
        written_ += count;
        return value > 2 ? count : 0;
    }

private:
    unsigned char* raw_;
    int32_t width_;
    int32_t stride_;
    bool binary_;
    int64_t total_;
    int64_t written_ = 0;
    int32_t x_ = 0;
    int32_t y_ = 0;
};

}  // namespace

int qf0Img::greyStep(unsigned char value, int levels)
{
    // The clamp keeps the division away from zero and s at 1 or more. With 4 levels s is 64: value
    // 127 gives q 2, t 8 and step 7, which stepValue turns back into 127.
    levels = std::clamp(levels, 1, 256);
    const float s = static_cast<float>(256 / levels);
    const int q = static_cast<int>(std::roundf((value + 1) / s));
    const int t = static_cast<int>(std::roundf(q * s * 0.0625f));
    return std::min(t > 0 ? t - 1 : 0, 15);
}

int qf0Img::Encoder(const unsigned char* raw, SlicedImageProperty* p)
{
    encoded.clear();
    anti_headers.assign(1, SlicedAntiHeader());
    int64_t lit = 0;
    int steps[256];
    for (int v = 0; v < 256; ++v)
        steps[v] = greyStep(static_cast<unsigned char>(v), p->anti_count);
    // emitRun splits a run longer than its codes hold.
    for_each_run(raw, *p, INT64_MAX, [&](unsigned char v) { return steps[v]; },
                 [&](int step, int64_t length) { emitRun(encoded, step, length, lit); });
    anti_headers[0] = {0, 0, static_cast<int32_t>(encoded.size()), static_cast<int32_t>(lit)};
    p->lit_count = static_cast<int32_t>(lit);
    return 1;
}

int qf0Img::decode_(unsigned char* raw, SlicedImageProperty* p, bool binary)
{
    p->lit_count = 0;
    fillImage(raw, p, 0);
    if (p->width <= 0 || p->height <= 0 || encoded.empty())
        return 1;
    const int64_t total = int64_t(p->width) * p->height;
    RunWriter writer(raw, *p, binary);
    int64_t lit = 0;
    // Starting from the first code's own value with a count of zero lets that code simply add to
    // the pending run.
    int pending = stepValue(encoded[0] >> 4);
    int64_t pendingCount = 0;
    int64_t covered = 0;
    size_t at = 0;
    while (at < encoded.size() && covered < total) {
        const unsigned char code = encoded[at++];
        const int step = code >> 4;
        int64_t length = code & 0x0F;
        if (twoByteStep(step)) {
            if (at >= encoded.size()) {
                // A cut-off code: the rest of the image takes the pending value.
                pendingCount = total - covered;
                break;
            }
            length = (length << 8) | encoded[at++];
        }
        // The last code may carry covered past total; the writer clips the surplus.
        covered += length;
        const int value = stepValue(step);
        if (value == pending) {
            pendingCount += length;
        } else {
            lit += writer.flush(pending, pendingCount);
            pending = value;
            pendingCount = length;
        }
    }
    lit += writer.flush(pending, pendingCount);
    p->lit_count = static_cast<int32_t>(lit);
    return 1;
}

uint64_t qf0Img::mostPixels(uint64_t encodedBytes) const
{
    // The longest run, 4095 pixels, takes two bytes.
    return encodedBytes * 2048;
}
