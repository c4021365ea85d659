#include "geometry/TrisBoolOpVertexGraph.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include "core/ReleaseStorage.h"
#include "geometry/ParallelChunks.h"

void TrisBoolOpVertexGraph::clear()
{
    releaseStorage(links_);
    releaseStorage(start_);
    releaseStorage(neighbours_);
}

void TrisBoolOpVertexGraph::build(size_t vertexCount)
{
    // Bucket each link under both its vertices, then sort each bucket; the
    // bucketing on the threads too, as the order within a bucket goes then.
    std::unique_ptr<std::atomic<uint32_t>[]> fill(new std::atomic<uint32_t>[vertexCount]);
    ParallelChunks::run(vertexCount, [&](size_t, size_t begin, size_t end) {
        for (size_t v = begin; v < end; ++v)
            fill[v].store(0, std::memory_order_relaxed);
    });
    ParallelChunks::run(links_.size(), [&](size_t, size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) {
            fill[size_t(links_[k] >> 32)].fetch_add(1, std::memory_order_relaxed);
            fill[size_t(uint32_t(links_[k]))].fetch_add(1, std::memory_order_relaxed);
        }
    });
    std::vector<uint32_t> bucketStart(vertexCount + 1, 0);
    for (size_t v = 0; v < vertexCount; ++v) {
        bucketStart[v + 1] = bucketStart[v] + fill[v].load(std::memory_order_relaxed);
        fill[v].store(bucketStart[v], std::memory_order_relaxed);
    }
    std::vector<int32_t, HugePageAllocator<int32_t>> bucketed(links_.size() * 2);
    ParallelChunks::run(links_.size(), [&](size_t, size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) {
            const uint32_t a = uint32_t(links_[k] >> 32), b = uint32_t(links_[k]);
            bucketed[fill[a].fetch_add(1, std::memory_order_relaxed)] = int32_t(b);
            bucketed[fill[b].fetch_add(1, std::memory_order_relaxed)] = int32_t(a);
        }
    });
    fill.reset();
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
