#include "core/VertexIndexTable.h"

#include <algorithm>

namespace {
const size_t kSmallestTable = 16;

size_t slotCountFor(size_t entries)
{
    // At most three quarters full, a power of two for masking.
    size_t count = kSmallestTable;
    while (count - count / 4 < entries)
        count *= 2;
    return count;
}
} // namespace

size_t VertexIndexTable::slotFor(const VertexKey& key, size_t mask)
{
    uint64_t h = (uint64_t(key.w[0]) | uint64_t(key.w[1]) << 32) * 0x9E3779B97F4A7C15ull;
    h ^= (h >> 29) ^ uint64_t(key.w[2]) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 32;
    return size_t(h) & mask;
}

int VertexIndexTable::findOrInsert(const VertexKey& key, int fresh)
{
    if (size_ + 1 > capacity())
        rehash_(slotCountFor(size_ + 1));
    const size_t mask = slots_.size() - 1;
    for (size_t i = slotFor(key, mask);; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (slot.value < 0) {
            slot.key = key;
            slot.value = fresh;
            ++size_;
            return fresh;
        }
        if (slot.key == key)
            return slot.value;
    }
}

void VertexIndexTable::reserve(size_t entries)
{
    if (slots_.empty() || entries > capacity())
        rehash_(slotCountFor(std::max(entries, size_)));
}

void VertexIndexTable::clear()
{
    std::vector<Slot>().swap(slots_);
    size_ = 0;
}

void VertexIndexTable::rehash_(size_t slotCount)
{
    std::vector<Slot> old(slotCount);
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.value < 0)
            continue;
        size_t i = slotFor(slot.key, mask);
        while (slots_[i].value >= 0)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }
}
