#pragma once

#include <cstddef>
#include <new>

// Large work arrays mapped in 2 MiB steps with the kernel asked for huge
// pages: the mesh boolean touches some hundred MB of fresh memory once, and
// faulting it in 4 KiB pages cost a good part of its time. Pages never
// touched take no memory.
class HugePageMemory
{
public:
    static constexpr size_t hugePage = size_t(2) << 20;

    // Memory for at least `bytes`, zero-filled; throws std::bad_alloc.
    static void* allocate(size_t bytes);
    static void release(void* memory, size_t bytes);
    static size_t mappedSize(size_t bytes) { return (bytes + hugePage - 1) / hugePage * hugePage; }
};

// std::allocator for vectors that may grow large: from two huge pages up the
// memory is mapped as above, below it comes from the heap.
template <typename T>
class HugePageAllocator
{
public:
    using value_type = T;

    HugePageAllocator() = default;
    template <typename U>
    HugePageAllocator(const HugePageAllocator<U>&) {}

    T* allocate(size_t n)
    {
        const size_t bytes = n * sizeof(T);
        return static_cast<T*>(bytes >= 2 * HugePageMemory::hugePage ? HugePageMemory::allocate(bytes)
                                                                      : ::operator new(bytes));
    }
    void deallocate(T* p, size_t n)
    {
        const size_t bytes = n * sizeof(T);
        if (bytes >= 2 * HugePageMemory::hugePage)
            HugePageMemory::release(p, bytes);
        else
            ::operator delete(p);
    }
    template <typename U>
    bool operator==(const HugePageAllocator<U>&) const { return true; }
    template <typename U>
    bool operator!=(const HugePageAllocator<U>&) const { return false; }
};
