#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

// Sets of the items 0 .. count - 1 that several threads join at once. The
// sets that come out do not depend on the order of the joins, so work split
// among threads finds the same parts of a graph as a walk on one thread.
class ParallelUnionFind
{
public:
    explicit ParallelUnionFind(size_t count);

    // Safe to call from several threads at once.
    void unite(uint32_t a, uint32_t b);
    // The item that stands for a's set; the same for every item of the set
    // once the joins are done.
    uint32_t find(uint32_t a) const;

private:
    // Each set's representative is its smallest item; other items point to
    // an item of their set nearer it.
    std::unique_ptr<std::atomic<uint32_t>[]> parent_;
};
