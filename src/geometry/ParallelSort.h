#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/ParallelChunks.h"
#include "geometry/ParallelRanges.h"

// Sorting of a large list on the global thread pool: the chunks of
// ParallelChunks sorted side by side, then merged pairwise, round after
// round. With a strict total order the result is that of std::sort.
namespace ParallelSort {

template <typename T, typename Less = std::less<T>>
void sort(std::vector<T>& list, Less less = Less())
{
    const size_t count = list.size();
    const size_t size = ParallelChunks::chunkSize(count);
    ParallelChunks::run(count, [&](size_t, size_t begin, size_t end) {
        std::sort(list.begin() + long(begin), list.begin() + long(end), less);
    });
    // Runs of `width` items are merged into runs of twice that width.
    for (size_t width = size; width < count; width *= 2) {
        std::vector<size_t> starts;
        for (size_t start = 0; start + width < count; start += 2 * width)
            starts.push_back(start);
        ParallelTasks::run(starts.size(), [&](size_t merge) {
            const size_t start = starts[merge];
            const auto first = list.begin() + long(start);
            const auto middle = first + long(width);
            const auto last = list.begin() + long(std::min(count, start + 2 * width));
            std::inplace_merge(first, middle, last, less);
        });
    }
}

// The same order as sort(list, less) for items that bucketOf() puts in
// buckets 0 .. bucketCount - 1 along that order (an item of a lower bucket
// is less): the items are dealt into ranges of buckets side by side, then
// each range into its buckets, which are sorted. Cheaper where the buckets
// are many and small.
template <typename T, typename Allocator, typename BucketOf, typename Less = std::less<T>>
void sortByBuckets(std::vector<T, Allocator>& list, size_t bucketCount, const BucketOf& bucketOf, Less less = Less())
{
    const size_t count = list.size();
    if (count == 0 || bucketCount == 0)
        return;
    const ParallelRanges::Split split(bucketCount, count);
    const size_t ranges = split.ranges();
    const ParallelRanges::Dealt<T> ranged = ParallelRanges::deal<T>(
        split, count, [&](size_t i, const auto& give) { give(bucketOf(list[i]), list[i]); },
        [](size_t, const T& item) { return item; });
    const T* dealt = ranged.values.get();
    const std::vector<size_t>& rangeStart = ranged.rangeStart;
    ParallelTasks::run(ranges, [&](size_t r) {
        const size_t low = split.firstBucket(r), buckets = split.firstBucket(r + 1) - low;
        std::vector<size_t> start(buckets + 1, 0);
        for (size_t i = rangeStart[r]; i < rangeStart[r + 1]; ++i)
            ++start[bucketOf(dealt[i]) - low + 1];
        for (size_t b = 0; b < buckets; ++b)
            start[b + 1] += start[b];
        std::vector<size_t> fill(start.begin(), start.end() - 1);
        for (size_t i = rangeStart[r]; i < rangeStart[r + 1]; ++i)
            list[rangeStart[r] + fill[bucketOf(dealt[i]) - low]++] = dealt[i];
        for (size_t b = 0; b < buckets; ++b)
            if (start[b + 1] - start[b] > 1)
                std::sort(list.begin() + long(rangeStart[r] + start[b]), list.begin() + long(rangeStart[r] + start[b + 1]),
                          less);
    });
}

// Spreads the bits of a hash over all 64 of them.
inline uint64_t mixedHash(uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

// Items of one key side by side, in the order of `less` (which orders by
// the key first), the keys in an order of their hashes': for grouping
// where the order of the keys does not matter, without the merge rounds of
// sort(), whose last runs on one thread. hashOf() gives equal keys one hash.
template <typename T, typename Allocator, typename HashOf, typename Less = std::less<T>>
void groupByHash(std::vector<T, Allocator>& list, const HashOf& hashOf, Less less = Less())
{
    constexpr size_t itemsPerBucket = 4;
    const uint64_t buckets = std::min<uint64_t>(list.size() / itemsPerBucket + 1, UINT32_MAX);
    sortByBuckets(
        list, size_t(buckets),
        [&hashOf, buckets](const T& item) { return size_t(((mixedHash(hashOf(item)) >> 32) * buckets) >> 32); }, less);
}

} // namespace ParallelSort
