#include "geometry/HighWordSort.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

// The widest digit: its counts stay within the nearest cache.
constexpr int maxDigitBits = 11;
constexpr int maxDigitCount = (32 + maxDigitBits - 1) / maxDigitBits;
// Below this many entries a comparison sort beats clearing and walking the
// digits' counts.
constexpr size_t radixFrom = 256;

// The fewest passes the keys' significant bits need, the bits shared out
// evenly among them: keys of a few cells or rows take narrower digits, so
// fewer counts to clear and walk.
struct DigitPlan
{
    int count = 0;
    int bits = 0;
    uint32_t mask = 0;

    explicit DigitPlan(uint32_t allKeyBits)
    {
        const int width = allKeyBits == 0 ? 0 : 32 - __builtin_clz(allKeyBits);
        count = (width + maxDigitBits - 1) / maxDigitBits;
        bits = count == 0 ? 0 : (width + count - 1) / count;
        mask = (uint32_t(1) << bits) - 1;
    }

    uint32_t digitOf(uint64_t e, int digit) const { return uint32_t(e >> (32 + digit * bits)) & mask; }
};

} // namespace

void HighWordSort::sort(std::vector<uint64_t>& entries, std::vector<uint64_t>& scratch)
{
    if (entries.size() < radixFrom) {
        std::stable_sort(entries.begin(), entries.end(),
                         [](uint64_t a, uint64_t b) { return a >> 32 < b >> 32; });
        return;
    }
    uint32_t allKeyBits = 0;
    for (const uint64_t e : entries)
        allKeyBits |= uint32_t(e >> 32);
    const DigitPlan plan(allKeyBits);
    // Every digit's counts in one read of the list, not one read a pass.
    // 32-bit counts: half the memory to clear and walk.
    const size_t digitSize = size_t(plan.mask) + 1;
    std::array<uint32_t, maxDigitCount << maxDigitBits> counts;
    std::fill_n(counts.begin(), size_t(plan.count) * digitSize, 0u);
    for (const uint64_t e : entries)
        for (int digit = 0; digit < plan.count; ++digit)
            ++counts[size_t(digit) * digitSize + plan.digitOf(e, digit)];
    const uint32_t size = uint32_t(entries.size());
    for (int digit = 0; digit < plan.count; ++digit) {
        uint32_t* const count = counts.data() + size_t(digit) * digitSize;
        // A digit every key shares leaves the order as it is.
        if (std::find(count, count + digitSize, size) != count + digitSize)
            continue;
        uint32_t start = 0;
        for (size_t d = 0; d < digitSize; ++d) {
            const uint32_t n = count[d];
            count[d] = start;
            start += n;
        }
        scratch.resize(entries.size());
        for (const uint64_t e : entries)
            scratch[count[plan.digitOf(e, digit)]++] = e;
        entries.swap(scratch);
    }
}
