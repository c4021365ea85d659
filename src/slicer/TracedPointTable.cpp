#include "slicer/TracedPointTable.h"

#include "core/ReleaseStorage.h"

void TracedPointTable::startFill(size_t points)
{
    // At most half the range in use keeps the probes short.
    size_t range = 16;
    while (range < 2 * points + 2)
        range *= 2;
    if (slots_.size() < range) {
        slots_.assign(range, Slot{{}, {}, 0});
        stamp_ = 0;
    }
    mask_ = range - 1;
    if (++stamp_ != 0)
        return;
    // The stamp wrapped: every slot free once more.
    for (Slot& slot : slots_)
        slot.stamp = 0;
    stamp_ = 1;
}

void TracedPointTable::release()
{
    releaseStorage(slots_);
    mask_ = 0;
    stamp_ = 0;
}
