#pragma once

#include <cstddef>

// Asks the system to back a large block of memory not touched yet with
// large pages. Every first touch of a fresh small page costs a trip into
// the kernel, and filling a mesh of a million triangles touches tens of
// thousands of them; with large pages that is a few dozen. Without support
// for it nothing changes.
class HugePages
{
public:
    static void advise(const void* data, size_t bytes);

    // Large pages for the calling thread's next allocations: the heap they
    // are carved from is grown by a block, which is advised and handed
    // back, so the slices, contours and images a worker builds next come
    // out of memory the system backs with large pages. Once per thread;
    // the first call also has the allocator serve blocks of up to 32 MiB
    // from its heaps and keep freed memory there up to twice the advised
    // block, where it would map and unmap them, or hand them back, one by one.
    static void adviseThreadHeap();
};
