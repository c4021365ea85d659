#pragma once

#include <new>
#include <utility>

#include "geometry/HugePageMemory.h"

// HugePageAllocator whose vectors leave the items a resize adds
// default-initialised: for work arrays of plain values that threads fill
// side by side, which then touch their pages first, where clearing them on
// one thread took longer than the filling. Give such items their values
// before reading them.
template <typename T>
class UntouchedHugePageAllocator : public HugePageAllocator<T>
{
public:
    using value_type = T;
    template <typename U>
    struct rebind
    {
        using other = UntouchedHugePageAllocator<U>;
    };

    UntouchedHugePageAllocator() = default;
    template <typename U>
    UntouchedHugePageAllocator(const UntouchedHugePageAllocator<U>&) {}

    template <typename U>
    void construct(U* p)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
