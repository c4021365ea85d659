#pragma once

#include <algorithm>
#include <vector>

#include "geometry/ParallelTasks.h"
#include "geometry/UntouchedHugePageAllocator.h"

// Work over the indices [0, count) cut into a fixed number of chunks that
// ParallelTasks shares out, the calling thread taking part. The chunks
// depend on the count alone, so results merged chunk by chunk come out the
// same whatever the number of threads.
namespace ParallelChunks {

constexpr size_t defaultChunks = 64;
constexpr size_t smallestChunk = 1024;

inline size_t chunkSize(size_t count)
{
    return std::max(smallestChunk, (count + defaultChunks - 1) / defaultChunks);
}

inline size_t chunkCount(size_t count)
{
    return (count + chunkSize(count) - 1) / chunkSize(count);
}

// work(chunk, begin, end) for every chunk; returns when all are done.
template <typename Work>
void run(size_t count, Work work)
{
    const size_t size = chunkSize(count);
    ParallelTasks::run(chunkCount(count), [&](size_t chunk) {
        work(chunk, chunk * size, std::min(count, (chunk + 1) * size));
    });
}

// A list of `count` copies of `value`, written on the threads, which touch
// its pages first: clearing tens of MB on one thread took milliseconds.
template <typename T>
std::vector<T, UntouchedHugePageAllocator<T>> filled(size_t count, const T& value)
{
    std::vector<T, UntouchedHugePageAllocator<T>> list(count);
    run(count, [&](size_t, size_t begin, size_t end) { std::fill(list.begin() + long(begin), list.begin() + long(end), value); });
    return list;
}

} // namespace ParallelChunks
