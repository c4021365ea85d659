/*
 * Looks up and adds keys by linear probing from a hashed home slot, wrapping round an array whose
 * length must be a power of two for the mask to work. A probe ends at the first empty slot, so the
 * table may not fill up: insert grows it before placing a key.
 */
#include "geometry/TrisBoolOpEdgeHash.h"

namespace {

// At most half the slots are taken, so probe runs stay short.
constexpr size_t maxLoadDivisor = 2;

size_t powerOfTwoAtLeast(size_t n)
{
    size_t p = 16;
    while (p < n)
        p *= 2;
    return p;
}

} // namespace

void TrisBoolOpEdgeHash::clear()
{
    keys_ = {};
    values_ = {};
    size_ = 0;
}

void TrisBoolOpEdgeHash::reserve(size_t count)
{
    if (count * maxLoadDivisor > keys_.size())
        rehash_(powerOfTwoAtLeast(count * maxLoadDivisor));
}

size_t TrisBoolOpEdgeHash::home_(int64_t key) const
{
    // The high half of a multiplicative hash mixes both vertex indices.
    const uint64_t h = uint64_t(key) * 0x9E3779B97F4A7C15ull;
    return size_t(h >> 32 ^ h) & (keys_.size() - 1);
}

int TrisBoolOpEdgeHash::find(int64_t key) const
{
    if (keys_.empty())
        return -1;
    for (size_t slot = home_(key);; slot = (slot + 1) & (keys_.size() - 1)) {
        if (keys_[slot] == key)
            return values_[slot];
        if (keys_[slot] == emptyKey)
            return -1;
    }
}

void TrisBoolOpEdgeHash::insert(int64_t key, int value)
{
    // The ninth key in 16 slots needs 18, so the table grows: 9 * 2 * 2 = 36 rounds up to 64.
    if ((size_ + 1) * maxLoadDivisor > keys_.size())
        rehash_(powerOfTwoAtLeast((size_ + 1) * maxLoadDivisor * 2));
    size_t slot = home_(key);
    while (keys_[slot] != emptyKey)
        slot = (slot + 1) & (keys_.size() - 1);
    keys_[slot] = key;
    values_[slot] = value;
    ++size_;
}

void TrisBoolOpEdgeHash::rehash_(size_t capacity)
{
    // After the swaps these locals hold the old entries. The new capacity already fits them all,
    // so insert cannot start another rehash.
    std::vector<int64_t> oldKeys(capacity, emptyKey);
    std::vector<int32_t> oldValues(capacity, -1);
    oldKeys.swap(keys_);
    oldValues.swap(values_);
    size_ = 0;
    for (size_t k = 0; k < oldKeys.size(); ++k)
        if (oldKeys[k] != emptyKey)
            insert(oldKeys[k], oldValues[k]);
}
