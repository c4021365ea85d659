#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/ParallelChunks.h"

// Values dealt into numbered buckets on the global thread pool, each
// bucket's values then sorted: the lists come out the same whatever the
// threads, where a deal in the items' order on one thread gave the same
// lists with a bucket's values in that order instead.
namespace ParallelBuckets {

// deal(item, put) calls put(bucket, value) for each value that item
// 0 .. itemCount - 1 puts into a bucket below bucketCount; it is asked
// twice for each item. start gets the bucketCount + 1 offsets into values,
// values the buckets one after the other, each ascending.
template <typename Values, typename Deal>
void deal(size_t bucketCount, size_t itemCount, const Deal& deal, std::vector<uint32_t>& start, Values& values)
{
    std::unique_ptr<std::atomic<uint32_t>[]> fill(new std::atomic<uint32_t>[bucketCount]);
    ParallelChunks::run(bucketCount, [&](size_t, size_t begin, size_t end) {
        for (size_t b = begin; b < end; ++b)
            fill[b].store(0, std::memory_order_relaxed);
    });
    ParallelChunks::run(itemCount, [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            deal(i, [&fill](size_t bucket, auto) { fill[bucket].fetch_add(1, std::memory_order_relaxed); });
    });
    start.assign(bucketCount + 1, 0);
    for (size_t b = 0; b < bucketCount; ++b) {
        start[b + 1] = start[b] + fill[b].load(std::memory_order_relaxed);
        fill[b].store(start[b], std::memory_order_relaxed);
    }
    values.resize(start.back());
    ParallelChunks::run(itemCount, [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            deal(i, [&](size_t bucket, auto value) {
                values[fill[bucket].fetch_add(1, std::memory_order_relaxed)] = value;
            });
    });
    fill.reset();
    ParallelChunks::run(bucketCount, [&](size_t, size_t begin, size_t end) {
        for (size_t b = begin; b < end; ++b)
            std::sort(values.begin() + long(start[b]), values.begin() + long(start[b + 1]));
    });
}

} // namespace ParallelBuckets
