/*
 * Allocates and frees the raw slot block that Hash builds on, leaving the writing of empty markers
 * to the table.
 */
#include "core/HashSlots.h"

#include <QtGlobal>
#include <cstdlib>

void resetHashSlots(HashSlots& table)
{
    table.count = 0;
    table.capacity = 0;
    table.maxCount = 0;
    table.data = nullptr;
}

bool initHashSlots(HashSlots& table, int capacity, int slotBytes)
{
    if (capacity <= 0 || slotBytes <= 0)
        return false;
    const size_t bytes = static_cast<size_t>(capacity) * static_cast<size_t>(slotBytes);
    void* block = std::malloc(bytes);
    if (!block)
        return false;
    table.data = static_cast<unsigned char*>(block);
    table.capacity = capacity;
    // Capacity 10 gives 5, so insertGrowing moves to 20 slots before adding a sixth entry.
    table.maxCount = capacity / 2;
    return true;
}

void freeHashSlots(HashSlots& table)
{
    // Nulling data makes a second call harmless.
    if (table.data) {
        std::free(table.data);
        table.data = nullptr;
    }
}

void hashStorageFailed()
{
    qFatal("   !!!!!Hash reserve() error! ");
}
