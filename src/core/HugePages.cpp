#include "core/HugePages.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
const uintptr_t kLargePage = uintptr_t(2) << 20;
// The allocator serves blocks up to this size from its heaps: above it they
// are mapped on their own, and the advice would go with them when freed.
const int kHeapBlockLimit = 32 << 20;
// The block each thread advises: below the limit, and a good part of what a
// worker builds in a run.
const size_t kAdvisedBlockBytes = size_t(24) << 20;

void keepBlocksInHeaps()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kHeapBlockLimit);
    mallopt(M_TRIM_THRESHOLD, int(2 * kAdvisedBlockBytes));
#endif
}
} // namespace

void HugePages::advise(const void* data, size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only the whole large pages inside the block: the advice covers pages,
    // and the ends of the block may share theirs with other memory.
    const uintptr_t begin = (uintptr_t(data) + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t end = (uintptr_t(data) + bytes) & ~(kLargePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void HugePages::adviseThreadHeap()
{
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    thread_local bool advised = false;
    if (advised)
        return;
    advised = true;
    static std::once_flag settings;
    std::call_once(settings, keepBlocksInHeaps);
    // The block comes from the top of the thread's heap and goes back there
    // when freed: the advice stays with the memory, untouched until used.
    void* block = std::malloc(kAdvisedBlockBytes);
    if (!block)
        return;
    advise(block, kAdvisedBlockBytes);
    std::free(block);
#endif
}
