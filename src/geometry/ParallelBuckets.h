#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/ParallelChunks.h"
#include "geometry/ParallelRanges.h"

// Values dealt into numbered buckets on the global thread pool, each
// bucket's values then sorted: the lists come out the same whatever the
// threads, where a deal in the items' order on one thread gave the same
// lists with a bucket's values in that order instead.
namespace ParallelBuckets {

// deal(item, put) calls put(bucket, value) for each value that item
// 0 .. itemCount - 1 puts into a bucket below bucketCount; it is asked
// twice for each item. start gets the bucketCount + 1 offsets into values,
// values the buckets one after the other, each ascending.
// The values go first into ranges of buckets, then each range into its
// buckets: a counter per bucket that all threads shared moved a cache line
// from core to core at nearly every value.
template <typename Values, typename Deal>
void deal(size_t bucketCount, size_t itemCount, const Deal& deal, std::vector<uint32_t>& start, Values& values)
{
    using Value = typename Values::value_type;
    struct Bucketed
    {
        uint32_t bucket;
        Value value;
    };
    start.assign(bucketCount + 1, 0);
    if (bucketCount == 0 || itemCount == 0) {
        values.clear();
        return;
    }
    const ParallelRanges::Split split(bucketCount, itemCount);
    const size_t ranges = split.ranges();
    const ParallelRanges::Dealt<Bucketed> ranged = ParallelRanges::deal<Bucketed>(
        split, itemCount, deal, [](size_t bucket, const auto& value) { return Bucketed{uint32_t(bucket), Value(value)}; });
    const Bucketed* dealt = ranged.values.get();
    const std::vector<size_t>& rangeStart = ranged.rangeStart;
    values.resize(rangeStart.back());
    // Each range writes the starts and the values of its own buckets only.
    ParallelTasks::run(ranges, [&](size_t r) {
        const size_t low = split.firstBucket(r), high = split.firstBucket(r + 1);
        for (size_t i = rangeStart[r]; i < rangeStart[r + 1]; ++i)
            ++start[dealt[i].bucket + 1];
        uint32_t at = uint32_t(rangeStart[r]);
        std::vector<uint32_t> fill(high - low);
        for (size_t b = low; b < high; ++b) {
            fill[b - low] = at;
            at += start[b + 1];
            start[b + 1] = at;
        }
        for (size_t i = rangeStart[r]; i < rangeStart[r + 1]; ++i)
            values[fill[dealt[i].bucket - low]++] = dealt[i].value;
        // The start of the range's first bucket is the previous range's to write.
        for (size_t b = low, from = rangeStart[r]; b < high; from = start[b + 1], ++b)
            std::sort(values.begin() + long(from), values.begin() + long(start[b + 1]));
    });
}

} // namespace ParallelBuckets
