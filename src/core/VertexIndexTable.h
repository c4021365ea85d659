#pragma once

#include "core/VertexKey.h"

#include <cstddef>
#include <cstdint>

// Vertex numbers by position key in one flat open-addressed array: loading
// a large mesh looks up every corner here, and a node per entry (as a
// general hash has) costs an allocation and a cache miss each.
class VertexIndexTable
{
public:
    VertexIndexTable() = default;
    ~VertexIndexTable();
    VertexIndexTable(const VertexIndexTable&) = delete;
    VertexIndexTable& operator=(const VertexIndexTable&) = delete;

    // The vertex of `key`, or `fresh` when the key is new (it is then
    // recorded with that number).
    int findOrInsert(const VertexKey& key, int fresh);
    // Starts loading the slot where `key` is looked up first: a large table
    // misses the cache on nearly every look-up, and asking a few keys ahead
    // lets those waits overlap.
    void prefetch(const VertexKey& key) const
    {
#if defined(__GNUC__)
        // Integer arithmetic: an empty table gives a harmless address.
        const uintptr_t slot = uintptr_t(slots_) + slotFor(key, slotCount_ - 1) * sizeof(Slot);
        // GCC drops a prefetch whose address it computed itself unless the
        // address is pinned first.
        asm volatile("" : : "r"(slot));
        __builtin_prefetch(reinterpret_cast<const void*>(slot));
#else
        (void)key;
#endif
    }
    // Room for this many entries without growing.
    void reserve(size_t entries);
    size_t capacity() const { return slotCount_ - slotCount_ / 4; }
    size_t size() const { return size_; }
    bool isEmpty() const { return size_ == 0; }
    // Empties the table and gives its memory back.
    void clear();
    // Empties the table and keeps its memory for the next fill.
    void removeAll();

private:
    struct Slot
    {
        VertexKey key;
        uint32_t valuePlusOne; // 0: free, so fresh zeroed memory is an empty table
    };

    static size_t slotFor(const VertexKey& key, size_t mask)
    {
        uint64_t h = (uint64_t(key.w[0]) | uint64_t(key.w[1]) << 32) * 0x9E3779B97F4A7C15ull;
        h ^= (h >> 29) ^ uint64_t(key.w[2]) * 0xC2B2AE3D27D4EB4Full;
        h ^= h >> 32;
        return size_t(h) & mask;
    }
    static Slot* allocateZeroed_(size_t count);
    static void release_(Slot* table);
    void rehash_(size_t slotCount);

    Slot* slots_ = nullptr;
    size_t slotCount_ = 0;
    size_t size_ = 0;
};
