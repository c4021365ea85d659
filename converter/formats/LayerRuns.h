#pragma once
// Groups the pixels of a raw layer, rows top down and runs continuing from
// one row into the next, into runs of equal class (lit or not, a grey step).

#include "formats/SlicedImage.h"

#include <cstddef>
#include <cstdint>

// Calls emit_run(class, count) for every run of at most max_run pixels of one
// classify(pixel value), the last one included; an image without pixels gives
// no run.
template <class Classify, class Emit>
void for_each_run(const unsigned char* raw, const SlicedImageProperty& p, int64_t max_run, Classify classify, Emit emit_run)
{
    const int w = p.width > 0 ? p.width : 0, h = p.height > 0 ? p.height : 0;
    if (w == 0 || h == 0) return;
    auto state = classify(raw[0]);
    int64_t count = 0;
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = raw + std::size_t(y) * std::size_t(p.line_bytes);
        for (int x = 0; x < w; ++x) {
            const auto here = classify(row[x]);
            if (here == state && count < max_run) {
                ++count;
            } else {
                emit_run(state, count);
                state = here;
                count = 1;
            }
        }
    }
    emit_run(state, count);
}
