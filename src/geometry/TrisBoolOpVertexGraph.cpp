#include "geometry/TrisBoolOpVertexGraph.h"

#include <algorithm>

#include "core/ReleaseStorage.h"
#include "geometry/ParallelBuckets.h"
#include "geometry/ParallelChunks.h"

void TrisBoolOpVertexGraph::clear()
{
    releaseStorage(start_);
    releaseStorage(neighbours_);
}

void TrisBoolOpVertexGraph::build(size_t vertexCount, const std::vector<std::vector<uint64_t>>& lists)
{
    // Each link under both its vertices, read where its list has it: the
    // lists are not joined first, which took a copy of them all on one thread.
    std::vector<size_t> firstOfList{0};
    for (const std::vector<uint64_t>& list : lists)
        firstOfList.push_back(firstOfList.back() + list.size());
    const auto linkAt = [&](size_t k) {
        const size_t list = size_t(std::upper_bound(firstOfList.begin(), firstOfList.end(), k) - firstOfList.begin()) - 1;
        return lists[list][k - firstOfList[list]];
    };
    std::vector<uint32_t> bucketStart;
    // Each of these lists' items is written on the threads before it is read.
    std::vector<int32_t, UntouchedHugePageAllocator<int32_t>> bucketed;
    ParallelBuckets::deal(
        vertexCount, firstOfList.back(),
        [&linkAt](size_t k, const auto& put) {
            const uint64_t link = linkAt(k);
            const uint32_t a = uint32_t(link >> 32), b = uint32_t(link);
            put(a, int32_t(b));
            put(b, int32_t(a));
        },
        bucketStart, bucketed);
    // Each bucket's repeats dropped on the threads, then packed.
    std::vector<uint32_t, UntouchedHugePageAllocator<uint32_t>> kept(vertexCount);
    ParallelChunks::run(vertexCount, [&](size_t, size_t begin, size_t end) {
        for (size_t v = begin; v < end; ++v) {
            int32_t* first = bucketed.data() + bucketStart[v];
            int32_t* last = bucketed.data() + bucketStart[v + 1];
            kept[v] = uint32_t(std::unique(first, last) - first);
        }
    });
    start_.assign(vertexCount + 1, 0);
    for (size_t v = 0; v < vertexCount; ++v)
        start_[v + 1] = start_[v] + kept[v];
    neighbours_.clear();
    neighbours_.resize(start_.back());
    ParallelChunks::run(vertexCount, [&](size_t, size_t begin, size_t end) {
        for (size_t v = begin; v < end; ++v)
            std::copy_n(bucketed.data() + bucketStart[v], kept[v], neighbours_.data() + start_[v]);
    });
}

TrisBoolOpVertexGraph::Range TrisBoolOpVertexGraph::neighbours(int vertex) const
{
    const int32_t* base = neighbours_.data();
    if (size_t(vertex) + 1 >= start_.size())
        return {base, base};
    return {base + start_[size_t(vertex)], base + start_[size_t(vertex) + 1]};
}
