#include "geometry/HighWordSort.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

constexpr int digitBits = 11;
constexpr uint32_t digitMask = (1u << digitBits) - 1;
constexpr int digitCount = (32 + digitBits - 1) / digitBits;
// Below this many entries a comparison sort beats clearing and walking the
// digits' counts.
constexpr size_t radixFrom = 256;

using DigitCounts = std::array<uint32_t, digitMask + 1>;

uint32_t digitOf(uint64_t e, int digit)
{
    return uint32_t(e >> (32 + digit * digitBits)) & digitMask;
}

} // namespace

void HighWordSort::sort(std::vector<uint64_t>& entries, std::vector<uint64_t>& scratch)
{
    if (entries.size() < radixFrom) {
        std::stable_sort(entries.begin(), entries.end(),
                         [](uint64_t a, uint64_t b) { return a >> 32 < b >> 32; });
        return;
    }
    // Every digit's counts in one read of the list, not one read a pass.
    // 32-bit counts: half the memory to clear and walk.
    std::array<DigitCounts, digitCount> counts{};
    for (const uint64_t e : entries)
        for (int digit = 0; digit < digitCount; ++digit)
            ++counts[size_t(digit)][digitOf(e, digit)];
    const uint32_t size = uint32_t(entries.size());
    for (int digit = 0; digit < digitCount; ++digit) {
        DigitCounts& count = counts[size_t(digit)];
        // A digit every key shares leaves the order as it is.
        if (std::find(count.begin(), count.end(), size) != count.end())
            continue;
        uint32_t start = 0;
        for (uint32_t& c : count) {
            const uint32_t n = c;
            c = start;
            start += n;
        }
        scratch.resize(entries.size());
        for (const uint64_t e : entries)
            scratch[count[digitOf(e, digit)]++] = e;
        entries.swap(scratch);
    }
}
