#include "slicer/TracedPointTable.h"

#include "core/ReleaseStorage.h"
#include "core/SlotStamps.h"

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
    advanceSlotStamp(slots_, stamp_);
}

void TracedPointTable::release()
{
    releaseStorage(slots_);
    mask_ = 0;
    stamp_ = 0;
}
