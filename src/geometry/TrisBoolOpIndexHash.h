#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/UntouchedHugePageAllocator.h"
#include "geometry/ParallelChunks.h"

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
    // Stores the `count` entries that entry(i) gives as a key and value pair,
    // side by side on the thread pool. Their keys must be distinct and absent.
    // Where each lands then depends on the threads; what find() returns does not.
    template <typename Entry>
    void insertDistinct(size_t count, const Entry& entry);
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
    // Takes the first free slot from the key's home on, safe beside other
    // threads doing the same with other keys.
    void claimSlot_(int64_t key, int value);
    // The key's slot, or the empty slot where it would go.
    size_t slot_(int64_t key) const;
    void rehash_(size_t capacity);

    // The slots of a resize are marked on the threads: a table for a
    // million edges is tens of MB.
    std::vector<int64_t, UntouchedHugePageAllocator<int64_t>> keys_;
    // Read only where the key is there.
    std::vector<int32_t, UntouchedHugePageAllocator<int32_t>> values_;
    int32_t emptyKeyValue_ = -1;
    size_t size_ = 0;
};

template <typename Entry>
void TrisBoolOpIndexHash::insertDistinct(size_t count, const Entry& entry)
{
    reserve(size_ + count);
    ParallelChunks::run(count, [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            const auto [key, value] = entry(i);
            if (key == emptyKey)
                emptyKeyValue_ = value; // one entry at most has it
            else
                claimSlot_(key, value);
        }
    });
    size_ += count;
}
