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
    // Not set up: setUp() must have run over every item before the first
    // join, in chunks that may share a parallel step with other work.
    struct SetUpLater
    {
    };
    ParallelUnionFind(size_t count, SetUpLater);

    size_t size() const { return count_; }
    // Each item of [begin, end) a set of its own.
    void setUp(size_t begin, size_t end);

    // Safe to call from several threads at once.
    void unite(uint32_t a, uint32_t b);
    // The item that stands for a's set; the same for every item of the set
    // once the joins are done.
    uint32_t find(uint32_t a) const;

private:
    // Each set's representative is its smallest item; other items point to
    // an item of their set nearer it.
    size_t count_;
    std::unique_ptr<std::atomic<uint32_t>[]> parent_;
};
