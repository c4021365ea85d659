#include "geometry/HighWordSort.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int digitBits = 11;
constexpr uint32_t digitMask = (1u << digitBits) - 1;

} // namespace

void HighWordSort::sort(std::vector<uint64_t>& entries, std::vector<uint64_t>& scratch)
{
    for (int shift = 32; shift < 64; shift += digitBits) {
        // 32-bit counts: half the memory to clear and walk each pass.
        uint32_t count[digitMask + 2] = {};
        for (const uint64_t e : entries)
            ++count[((e >> shift) & digitMask) + 1];
        // A digit every key shares leaves the order as it is.
        if (std::find(std::begin(count) + 1, std::end(count), uint32_t(entries.size())) != std::end(count))
            continue;
        for (uint32_t d = 0; d <= digitMask; ++d)
            count[d + 1] += count[d];
        scratch.resize(entries.size());
        for (const uint64_t e : entries)
            scratch[count[(e >> shift) & digitMask]++] = e;
        entries.swap(scratch);
    }
}
