#pragma once

// Open-addressing tables here empty themselves in O(1): a slot is live only
// while its stamp equals the table's. Advancing the table's stamp frees every
// slot at once; when the counter wraps, the slots are cleared once so that no
// slot from long ago reads as live under the restarted stamp.
template <class SlotArray, class Stamp>
void advanceSlotStamp(SlotArray& table, Stamp& stamp)
{
    if (++stamp != 0)
        return;
    for (auto& slot : table)
        slot.stamp = 0;
    stamp = 1;
}
