#include "geometry/HugePageMemory.h"

#include <sys/mman.h>

#include "core/HugePages.h"

void* HugePageMemory::allocate(size_t bytes)
{
    const size_t size = mappedSize(bytes);
    // One huge page more, so that the start can be put on a huge page's edge.
    void* mapped = mmap(nullptr, size + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    char* base = static_cast<char*>(mapped);
    char* aligned = reinterpret_cast<char*>((reinterpret_cast<size_t>(base) + hugePage - 1) / hugePage * hugePage);
    if (aligned > base)
        munmap(base, size_t(aligned - base));
    char* end = base + size + hugePage;
    if (end > aligned + size)
        munmap(aligned + size, size_t(end - (aligned + size)));
    // Only advice: without it the memory is still good, in small pages.
    HugePages::advise(aligned, size);
    return aligned;
}

void HugePageMemory::release(void* memory, size_t bytes)
{
    if (memory)
        munmap(memory, mappedSize(bytes));
}
