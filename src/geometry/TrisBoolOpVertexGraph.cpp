#include "geometry/TrisBoolOpVertexGraph.h"

#include <algorithm>

#include "core/ReleaseStorage.h"
#include "geometry/ParallelChunks.h"

void TrisBoolOpVertexGraph::clear()
{
    releaseStorage(links_);
    releaseStorage(start_);
    releaseStorage(neighbours_);
}

void TrisBoolOpVertexGraph::link(int a, int b)
{
    links_.push_back(uint64_t(uint32_t(a)) << 32 | uint32_t(b));
}

void TrisBoolOpVertexGraph::build(size_t vertexCount)
{
    // Bucket each link under both its vertices, then sort each bucket.
    std::vector<uint32_t> bucketStart(vertexCount + 1, 0);
    for (uint64_t link : links_) {
        ++bucketStart[size_t(link >> 32) + 1];
        ++bucketStart[size_t(uint32_t(link)) + 1];
    }
    for (size_t v = 0; v < vertexCount; ++v)
        bucketStart[v + 1] += bucketStart[v];
    std::vector<int32_t, HugePageAllocator<int32_t>> bucketed(links_.size() * 2);
    std::vector<uint32_t> fill(bucketStart.begin(), bucketStart.end() - 1);
    for (uint64_t link : links_) {
        const uint32_t a = uint32_t(link >> 32), b = uint32_t(link);
        bucketed[fill[a]++] = int32_t(b);
        bucketed[fill[b]++] = int32_t(a);
    }
    releaseStorage(links_);
    // Each bucket sorted and its repeats dropped on the threads, then packed.
    std::vector<uint32_t> kept(vertexCount, 0);
    ParallelChunks::run(vertexCount, [&](size_t, size_t begin, size_t end) {
        for (size_t v = begin; v < end; ++v) {
            int32_t* first = bucketed.data() + bucketStart[v];
            int32_t* last = bucketed.data() + bucketStart[v + 1];
            std::sort(first, last);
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
