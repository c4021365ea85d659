#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/ParallelChunks.h"

// Values of numbered buckets dealt on the thread pool into ranges of
// buckets, in the buckets' order: the first step of spreading many values
// over many small buckets. Each chunk of items counts and places its values
// in counters of its own: counters that all threads share cost more than
// the work they count, as every step moves a cache line from core to core.
namespace ParallelRanges {

// How buckets 0 .. bucketCount - 1 are cut into ranges for valueCount values.
class Split
{
public:
    Split(size_t bucketCount, size_t valueCount)
        : bucketCount_(bucketCount),
          // A chunk deals into as many places at once as there are ranges:
          // a few hundred stay in the cache, thousands miss it at every value.
          ranges_(std::min({bucketCount, mostRanges, std::max<size_t>(1, valueCount / valuesPerRange)}))
    {
    }

    size_t ranges() const { return ranges_; }
    // Monotone in the bucket, so the ranges keep the buckets' order.
    size_t rangeOf(size_t bucket) const { return size_t(uint64_t(bucket) * ranges_ / bucketCount_); }
    // The least bucket b with rangeOf(b) >= range.
    size_t firstBucket(size_t range) const { return size_t((uint64_t(range) * bucketCount_ + ranges_ - 1) / ranges_); }

private:
    static constexpr size_t valuesPerRange = 512, mostRanges = 256;
    size_t bucketCount_;
    size_t ranges_;
};

// The values dealt, range after range, and where each range starts in
// them (ranges() + 1 places).
template <typename T>
struct Dealt
{
    std::unique_ptr<T[]> values;
    std::vector<size_t> rangeStart;
};

// valuesOf(item, give) calls give(bucket, value) for each value of item
// 0 .. itemCount - 1, and is asked twice for each item; each value is kept
// as make(bucket, value), range after range, and within a range in the
// items' order.
template <typename T, typename ValuesOf, typename Make>
Dealt<T> deal(const Split& split, size_t itemCount, const ValuesOf& valuesOf, const Make& make)
{
    const size_t ranges = split.ranges();
    const size_t chunks = ParallelChunks::chunkCount(itemCount);
    // place[chunk * ranges + r]: where the chunk's next value of range r goes.
    std::vector<size_t> place(chunks * ranges, 0);
    ParallelChunks::run(itemCount, [&](size_t chunk, size_t begin, size_t end) {
        size_t* own = place.data() + chunk * ranges;
        for (size_t i = begin; i < end; ++i)
            valuesOf(i, [&](size_t bucket, const auto&) { ++own[split.rangeOf(bucket)]; });
    });
    Dealt<T> dealt;
    dealt.rangeStart.assign(ranges + 1, 0);
    size_t at = 0;
    for (size_t r = 0; r < ranges; ++r) {
        dealt.rangeStart[r] = at;
        for (size_t chunk = 0; chunk < chunks; ++chunk) {
            const size_t n = place[chunk * ranges + r];
            place[chunk * ranges + r] = at;
            at += n;
        }
    }
    dealt.rangeStart[ranges] = at;
    // Left uninitialised: the threads dealing into it touch its pages first,
    // side by side, where a vector would clear them all on this thread.
    dealt.values.reset(new T[at]);
    T* values = dealt.values.get();
    ParallelChunks::run(itemCount, [&](size_t chunk, size_t begin, size_t end) {
        size_t* own = place.data() + chunk * ranges;
        for (size_t i = begin; i < end; ++i)
            valuesOf(i, [&](size_t bucket, const auto& value) { values[own[split.rangeOf(bucket)]++] = make(bucket, value); });
    });
    return dealt;
}

} // namespace ParallelRanges
