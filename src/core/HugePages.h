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
};
