/*
 * Stores and finds values by linear probing in a power-of-two table, with the entry of key -1 held
 * outside it. exchange does the sequential work, including growth, and insert and rehash_ go
 * through it; claimSlot_ serves parallel filling and cannot grow, so the room must be reserved
 * first.
 */
#include "geometry/TrisBoolOpIndexHash.h"

#include <algorithm>

#include "core/ReleaseStorage.h"

namespace {

// At most three slots in four are taken, so probe runs stay short (and
// mostly within one cache line).
constexpr size_t fullSlots = 3;
constexpr size_t slotsPerFull = 4;

size_t slotsFor(size_t count)
{
    // Rounds up: 12 entries need exactly 16 slots, while 13 give 54 / 3 = 18 and so a table of 32.
    return (count * slotsPerFull + fullSlots - 1) / fullSlots;
}

size_t powerOfTwoAtLeast(size_t n)
{
    size_t p = 16;
    while (p < n)
        p *= 2;
    return p;
}

} // namespace

void TrisBoolOpIndexHash::clear()
{
    releaseStorage(keys_);
    releaseStorage(values_);
    emptyKeyValue_ = -1;
    size_ = 0;
}

void TrisBoolOpIndexHash::reserve(size_t count)
{
    if (slotsFor(count) > keys_.size())
        rehash_(powerOfTwoAtLeast(slotsFor(count)));
}

size_t TrisBoolOpIndexHash::home_(int64_t key) const
{
    // The high half of a multiplicative hash mixes both halves of the key.
    const uint64_t h = uint64_t(key) * 0x9E3779B97F4A7C15ull;
    return size_t(h >> 32 ^ h) & (keys_.size() - 1);
}

size_t TrisBoolOpIndexHash::slot_(int64_t key) const
{
    size_t slot = home_(key);
    while (keys_[slot] != key && keys_[slot] != emptyKey)
        slot = (slot + 1) & (keys_.size() - 1);
    return slot;
}

void TrisBoolOpIndexHash::claimSlot_(int64_t key, int value)
{
    for (size_t slot = home_(key);; slot = (slot + 1) & (keys_.size() - 1)) {
        int64_t expected = emptyKey;
        // The plain load spares taken slots the costlier exchange. If another thread wins the slot
        // in between, the exchange fails and the probe moves on. Keys are not compared, so a
        // repeated key would take a second slot.
        if (__atomic_load_n(&keys_[slot], __ATOMIC_RELAXED) == emptyKey
            && __atomic_compare_exchange_n(&keys_[slot], &expected, key, false, __ATOMIC_RELAXED, __ATOMIC_RELAXED)) {
            values_[slot] = value;
            return;
        }
    }
}

int TrisBoolOpIndexHash::find(int64_t key) const
{
    if (key == emptyKey)
        return emptyKeyValue_;
    if (keys_.empty())
        return -1;
    const size_t slot = slot_(key);
    return keys_[slot] == key ? values_[slot] : -1;
}

void TrisBoolOpIndexHash::insert(int64_t key, int value)
{
    exchange(key, value);
}

int TrisBoolOpIndexHash::exchange(int64_t key, int value)
{
    if (key == emptyKey) {
        const int previous = emptyKeyValue_;
        // A negative value means absent, so replacing a present entry leaves the count alone.
        size_ += previous < 0 ? 1 : 0;
        emptyKeyValue_ = value;
        return previous;
    }
    if (slotsFor(size_ + 1) > keys_.size())
        rehash_(std::max(powerOfTwoAtLeast(slotsFor(size_ + 1)), keys_.size() * 2));
    const size_t slot = slot_(key);
    if (keys_[slot] != key) {
        keys_[slot] = key;
        values_[slot] = value;
        ++size_;
        return -1;
    }
    const int previous = values_[slot];
    values_[slot] = value;
    return previous;
}

void TrisBoolOpIndexHash::rehash_(size_t capacity)
{
    decltype(keys_) oldKeys;
    decltype(values_) oldValues;
    oldKeys.swap(keys_);
    oldValues.swap(values_);
    keys_.resize(capacity);
    values_.resize(capacity);
    // The resize alone does not mark slots as empty, and probing relies on that mark, so this must
    // finish before the first exchange below.
    ParallelChunks::run(capacity, [this](size_t, size_t begin, size_t end) {
        std::fill(keys_.begin() + long(begin), keys_.begin() + long(end), emptyKey);
    });
    // exchange counts each moved entry again; the entry held beside the table does not move and is
    // counted here.
    size_ = emptyKeyValue_ >= 0 ? 1 : 0;
    for (size_t k = 0; k < oldKeys.size(); ++k)
        if (oldKeys[k] != emptyKey)
            exchange(oldKeys[k], oldValues[k]);
}
