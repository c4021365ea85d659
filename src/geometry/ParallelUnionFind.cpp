#include "geometry/ParallelUnionFind.h"

#include <utility>

#include "geometry/ParallelChunks.h"

ParallelUnionFind::ParallelUnionFind(size_t count) : ParallelUnionFind(count, SetUpLater())
{
    ParallelChunks::run(count, [this](size_t, size_t begin, size_t end) { setUp(begin, end); });
}

// Millions of items for a large mesh: set on the threads, which touch the
// fresh pages first.
ParallelUnionFind::ParallelUnionFind(size_t count, SetUpLater) : count_(count), parent_(new std::atomic<uint32_t>[count])
{
}

void ParallelUnionFind::setUp(size_t begin, size_t end)
{
    for (size_t k = begin; k < end; ++k)
        parent_[k].store(uint32_t(k), std::memory_order_relaxed);
}

uint32_t ParallelUnionFind::find(uint32_t a) const
{
    for (;;) {
        uint32_t parent = parent_[a].load();
        if (parent == a)
            return a;
        const uint32_t grandParent = parent_[parent].load();
        // Halving the path only moves a pointer up its own set.
        if (grandParent != parent)
            parent_[a].compare_exchange_weak(parent, grandParent);
        a = grandParent;
    }
}

void ParallelUnionFind::unite(uint32_t a, uint32_t b)
{
    for (;;) {
        a = find(a);
        b = find(b);
        if (a == b)
            return;
        if (a < b)
            std::swap(a, b);
        // Only a representative is hung under another; another thread may
        // have hung it first, then the roots are looked up again.
        uint32_t expected = a;
        if (parent_[a].compare_exchange_strong(expected, b))
            return;
    }
}
