#pragma once

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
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

} // namespace ParallelSort
