#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// Blocks for the nodes of the offsetter's edge table, which is emptied and
// filled again for every outline it cleans: a node given back is handed out
// again, so a fill after the first asks the heap for nothing. Blocks are
// never returned to the heap before the pool goes.
class PolygonEdgeNodePool
{
public:
    static constexpr size_t blockSize = 32;
    static constexpr size_t blockAlign = alignof(std::max_align_t);

    PolygonEdgeNodePool() = default;
    PolygonEdgeNodePool(const PolygonEdgeNodePool&) = delete;
    PolygonEdgeNodePool& operator=(const PolygonEdgeNodePool&) = delete;

    void* take();
    void give(void* block);

private:
    struct FreeBlock
    {
        FreeBlock* next;
    };
    static constexpr size_t blocksPerChunk = 1024;

    FreeBlock* free_ = nullptr;
    std::vector<std::unique_ptr<unsigned char[]>> chunks_;
    size_t usedInChunk_ = blocksPerChunk;
};

// Allocator of the edge table: single objects that fit a block come from
// the pool, anything else (the bucket array) from the heap.
template <typename T>
class PolygonEdgeTableAllocator
{
public:
    using value_type = T;

    explicit PolygonEdgeTableAllocator(PolygonEdgeNodePool* pool) : pool_(pool) {}
    template <typename U>
    PolygonEdgeTableAllocator(const PolygonEdgeTableAllocator<U>& other) : pool_(other.pool())
    {
    }

    T* allocate(size_t n)
    {
        if (fitsBlock_(n))
            return static_cast<T*>(pool_->take());
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, size_t n)
    {
        if (fitsBlock_(n))
            pool_->give(p);
        else
            std::allocator<T>().deallocate(p, n);
    }

    PolygonEdgeNodePool* pool() const { return pool_; }
    template <typename U>
    bool operator==(const PolygonEdgeTableAllocator<U>& other) const
    {
        return pool_ == other.pool();
    }
    template <typename U>
    bool operator!=(const PolygonEdgeTableAllocator<U>& other) const
    {
        return pool_ != other.pool();
    }

private:
    static bool fitsBlock_(size_t n)
    {
        return n == 1 && sizeof(T) <= PolygonEdgeNodePool::blockSize && alignof(T) <= PolygonEdgeNodePool::blockAlign;
    }

    PolygonEdgeNodePool* pool_;
};
