/*
 * Maps vertex keys to numbers by linear probing from a hashed slot in a power-of-two array that
 * wraps by masking. Growing happens before a look-up, and at least a quarter of the slots stays
 * free, so a probe ends at the key or at a free slot.
 */
#include "core/VertexIndexTable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
const size_t kSmallestTable = 16;

size_t slotCountFor(size_t entries)
{
    // At most three quarters full, a power of two for masking.
    size_t count = kSmallestTable;
    // 16 slots take 12 entries, so 13 entries already need 32.
    while (count - count / 4 < entries)
        count *= 2;
    return count;
}
} // namespace

VertexIndexTable::~VertexIndexTable()
{
    release_(slots_);
}

VertexIndexTable::Slot* VertexIndexTable::allocateZeroed_(size_t count)
{
    // Fresh zeroed memory is an empty table: no pass fills it.
    void* memory = std::calloc(count, sizeof(Slot));
    if (!memory)
        throw std::bad_alloc();
    return static_cast<Slot*>(memory);
}

void VertexIndexTable::release_(Slot* table)
{
    std::free(table);
}

int VertexIndexTable::findOrInsert(const VertexKey& key, int fresh)
{
    // An unallocated table has capacity 0, so the first call allocates here.
    if (size_ + 1 > capacity())
        rehash_(slotCountFor(size_ + 1));
    const size_t mask = slotCount_ - 1;
    for (size_t i = slotFor(key, mask);; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (slot.valuePlusOne == 0) {
            slot.key = key;
            // A number of -1 would be stored as 0 and read as free.
            slot.valuePlusOne = uint32_t(fresh) + 1;
            ++size_;
            return fresh;
        }
        if (slot.key == key)
            return int(slot.valuePlusOne - 1);
    }
}

void VertexIndexTable::reserve(size_t entries)
{
    if (slotCount_ == 0 || entries > capacity())
        rehash_(slotCountFor(std::max(entries, size_)));
}

void VertexIndexTable::clear()
{
    release_(slots_);
    slots_ = nullptr;
    slotCount_ = 0;
    size_ = 0;
}

void VertexIndexTable::removeAll()
{
    if (size_ > 0)
        std::memset(static_cast<void*>(slots_), 0, slotCount_ * sizeof(Slot));
    size_ = 0;
}

void VertexIndexTable::rehash_(size_t slotCount)
{
    Slot* old = slots_;
    const size_t oldCount = slotCount_;
    // A failed allocation throws before any member changes, leaving the table intact.
    slots_ = allocateZeroed_(slotCount);
    slotCount_ = slotCount;
    const size_t mask = slotCount_ - 1;
    for (size_t s = 0; s < oldCount; ++s) {
        const Slot& slot = old[s];
        if (slot.valuePlusOne == 0)
            continue;
        size_t i = slotFor(slot.key, mask);
        // The old keys are all distinct, so a free slot is enough and no keys are compared.
        while (slots_[i].valuePlusOne != 0)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }
    release_(old);
}
