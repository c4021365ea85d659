#pragma once

#include "core/VertexKey.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Vertex numbers by position key in one flat open-addressed array: loading
// a large mesh looks up every corner here, and a node per entry (as a
// general hash has) costs an allocation and a cache miss each.
class VertexIndexTable
{
public:
    // The vertex of `key`, or `fresh` when the key is new (it is then
    // recorded with that number).
    int findOrInsert(const VertexKey& key, int fresh);
    // Room for this many entries without growing.
    void reserve(size_t entries);
    size_t capacity() const { return slots_.size() - slots_.size() / 4; }
    size_t size() const { return size_; }
    bool isEmpty() const { return size_ == 0; }
    // Empties the table and gives its memory back.
    void clear();

private:
    struct Slot
    {
        VertexKey key;
        int32_t value = -1; // -1: free
    };

    static size_t slotFor(const VertexKey& key, size_t mask);
    void rehash_(size_t slotCount);

    std::vector<Slot> slots_;
    size_t size_ = 0;
};
