#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/HugePageMemory.h"

// 64-bit key to index for the mesh boolean (edge keys of vertex pairs, x and
// y keys of vertex columns): open addressing in two flat arrays, so that a
// million entries cost no allocation each. Indices are never negative. The
// one key that marks empty slots is kept beside the table.
class TrisBoolOpIndexHash
{
public:
    void clear();
    void reserve(size_t count);
    // -1 when the key is absent.
    int find(int64_t key) const;
    // The key must be absent.
    void insert(int64_t key, int value);
    // Stores the value under the key; the value it replaces, -1 when the key
    // was absent.
    int exchange(int64_t key, int value);
    size_t size() const { return size_; }
    // Starts loading the key's first slot into the cache, for a look-up soon
    // after: a table of millions of keys misses the cache on nearly every one.
    void prefetch(int64_t key) const
    {
        if (keys_.empty())
            return;
        const size_t slot = home_(key);
        __builtin_prefetch(keys_.data() + slot);
        __builtin_prefetch(values_.data() + slot);
    }

private:
    static constexpr int64_t emptyKey = -1;
    size_t home_(int64_t key) const;
    // The key's slot, or the empty slot where it would go.
    size_t slot_(int64_t key) const;
    void rehash_(size_t capacity);

    std::vector<int64_t, HugePageAllocator<int64_t>> keys_;
    std::vector<int32_t, HugePageAllocator<int32_t>> values_;
    int32_t emptyKeyValue_ = -1;
    size_t size_ = 0;
};
