#pragma once

#include "core/Vec2i.h"

#include <QVector2D>

#include <cstddef>
#include <cstdint>
#include <vector>

// The traced point kept for each grid point of one section, looked up while
// the section's rebuilt outlines are read back. Open addressing in one array
// kept from section to section; unlike a table that grows to the largest
// section it ever held, each fill spreads its points over a range sized for
// that section alone, so a small section stays in the near caches even
// after a large one. Callers fill and read in runs, asking for the slots a
// few points ahead (prefetch) so that a miss is waited on once per run, not
// once per point.
class TracedPointTable
{
public:
    // Empties the table for a section of at most `points` points: no more
    // than that many may be set before the next start.
    void startFill(size_t points);

    // Both ends of the slot: one in four of them runs over into the next
    // cache line, and a probe reads its stamp, at the end, first.
    void prefetch(const Vec2i& q) const
    {
        const char* slot = reinterpret_cast<const char*>(slots_.data() + home_(q));
        __builtin_prefetch(slot);
        __builtin_prefetch(slot + sizeof(Slot) - 1);
    }

    // Stores p under q, replacing what was there.
    void set(const Vec2i& q, const QVector2D& p)
    {
        for (size_t s = home_(q);; s = (s + 1) & mask_) {
            Slot& slot = slots_[s];
            if (slot.stamp != stamp_) {
                slot = {q, p, stamp_};
                return;
            }
            if (slot.q == q) {
                slot.p = p;
                return;
            }
        }
    }

    // The point stored under q, or null.
    const QVector2D* find(const Vec2i& q) const
    {
        if (slots_.empty())
            return nullptr;
        for (size_t s = home_(q);; s = (s + 1) & mask_) {
            const Slot& slot = slots_[s];
            if (slot.stamp != stamp_)
                return nullptr;
            if (slot.q == q)
                return &slot.p;
        }
    }

    // Gives the memory back; the next fill makes it again.
    void release();

private:
    struct Slot
    {
        Vec2i q;
        QVector2D p;
        // Live when equal to the table's stamp.
        uint32_t stamp;
    };

    size_t home_(const Vec2i& q) const
    {
        // Mixes x into the low bits as well as y.
        uint64_t h = ((uint64_t(uint32_t(q.x)) << 32) | uint32_t(q.y)) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
        return size_t(h) & mask_;
    }

    std::vector<Slot> slots_;
    size_t mask_ = 0;
    uint32_t stamp_ = 0;
};
