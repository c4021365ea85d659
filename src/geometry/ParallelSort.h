#pragma once

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "geometry/ParallelChunks.h"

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
        QtConcurrent::blockingMap(starts, [&](size_t start) {
            const auto first = list.begin() + long(start);
            const auto middle = first + long(width);
            const auto last = list.begin() + long(std::min(count, start + 2 * width));
            std::inplace_merge(first, middle, last, less);
        });
    }
}

// The same order as sort(list, less) for items that bucketOf() puts in
// buckets 0 .. bucketCount - 1 along that order (an item of a lower bucket
// is less): the items are dealt into their buckets side by side, then each
// bucket is sorted. Cheaper where the buckets are many and small.
template <typename T, typename BucketOf, typename Less = std::less<T>>
void sortByBuckets(std::vector<T>& list, size_t bucketCount, const BucketOf& bucketOf, Less less = Less())
{
    std::unique_ptr<std::atomic<size_t>[]> fill(new std::atomic<size_t>[bucketCount]);
    ParallelChunks::run(bucketCount, [&](size_t, size_t begin, size_t end) {
        for (size_t b = begin; b < end; ++b)
            fill[b].store(0, std::memory_order_relaxed);
    });
    ParallelChunks::run(list.size(), [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            fill[bucketOf(list[i])].fetch_add(1, std::memory_order_relaxed);
    });
    std::vector<size_t> start(bucketCount + 1, 0);
    for (size_t b = 0; b < bucketCount; ++b) {
        start[b + 1] = start[b] + fill[b].load(std::memory_order_relaxed);
        fill[b].store(start[b], std::memory_order_relaxed);
    }
    std::vector<T> dealt(list.size());
    ParallelChunks::run(list.size(), [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            dealt[fill[bucketOf(list[i])].fetch_add(1, std::memory_order_relaxed)] = list[i];
    });
    fill.reset();
    ParallelChunks::run(bucketCount, [&](size_t, size_t begin, size_t end) {
        for (size_t b = begin; b < end; ++b)
            std::sort(dealt.begin() + long(start[b]), dealt.begin() + long(start[b + 1]), less);
    });
    list.swap(dealt);
}

} // namespace ParallelSort
