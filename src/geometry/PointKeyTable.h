#pragma once

#include "core/SlotStamps.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Lookup of values by a packed 64-bit point key, for tables that are filled
// and emptied once per layer: open addressing in one array that clear()
// empties in constant time (by a fill stamp) and keeps for the next fill.
// There is no iteration, so no order to depend on.
template <typename Value>
class PointKeyTable
{
public:
    // The value stored under key, or null.
    const Value* find(uint64_t key) const
    {
        if (slots_.empty())
            return nullptr;
        for (size_t s = home_(key);; s = (s + 1) & mask_()) {
            const Slot& slot = slots_[s];
            if (slot.stamp != stamp_)
                return nullptr;
            if (slot.key == key)
                return &slot.value;
        }
    }

    // The value stored under key, stored as `value` first when absent; the
    // flag tells whether it was absent.
    std::pair<Value*, bool> emplace(uint64_t key, const Value& value)
    {
        if (2 * (count_ + 1) > slots_.size())
            grow_();
        for (size_t s = home_(key);; s = (s + 1) & mask_()) {
            Slot& slot = slots_[s];
            if (slot.stamp != stamp_) {
                slot = {key, value, stamp_};
                ++count_;
                return {&slot.value, true};
            }
            if (slot.key == key)
                return {&slot.value, false};
        }
    }

    // Stores value under key, replacing what was there.
    void set(uint64_t key, const Value& value) { *emplace(key, value).first = value; }

    void clear()
    {
        count_ = 0;
        advanceSlotStamp(slots_, stamp_);
    }

    size_t size() const { return count_; }

private:
    struct Slot
    {
        uint64_t key;
        Value value;
        // Live when equal to the table's stamp.
        uint32_t stamp;
    };

    size_t mask_() const { return slots_.size() - 1; }

    size_t home_(uint64_t key) const
    {
        // Mixes x into the low bits as well as y: keys are (x << 32) | y.
        uint64_t h = key * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
        return size_t(h) & mask_();
    }

    // Out of line: look-ups stay small enough to be inlined where they are
    // made, and the table grows only a few times in its life.
    __attribute__((noinline)) void grow_()
    {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? 64 : 2 * old.size(), Slot{0, Value(), 0});
        const uint32_t oldStamp = stamp_;
        stamp_ = 1;
        count_ = 0;
        for (const Slot& slot : old)
            if (slot.stamp == oldStamp)
                emplace(slot.key, slot.value);
    }

    std::vector<Slot> slots_;
    size_t count_ = 0;
    uint32_t stamp_ = 1;
};
