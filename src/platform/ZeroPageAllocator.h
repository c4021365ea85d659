#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <new>
#include <utility>

// Hands out fresh anonymous pages, which the kernel gives zeroed and maps
// only when first written: a large image buffer costs memory only where it
// is drawn. Elements are default-initialised, so a container must take
// every element from a fresh allocation (construct with a size, never
// resize within capacity after a shrink).
template <class T>
struct ZeroPageAllocator
{
    using value_type = T;

    ZeroPageAllocator() = default;
    template <class U>
    ZeroPageAllocator(const ZeroPageAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        void* p = mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) noexcept { munmap(p, n * sizeof(T)); }

    // The pages are zero already: writing zeros would only map them.
    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    template <class U>
    bool operator==(const ZeroPageAllocator<U>&) const noexcept
    {
        return true;
    }
    template <class U>
    bool operator!=(const ZeroPageAllocator<U>&) const noexcept
    {
        return false;
    }
};
