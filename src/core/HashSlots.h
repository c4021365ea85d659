#pragma once

#include <cstdint>

// The storage block of an open-addressing table: `capacity` slots of a fixed
// size in one malloc'd block.
struct HashSlots
{
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t maxCount = 0; // capacity / 2: the load at which users grow the table
    unsigned char* data = nullptr;
};

void resetHashSlots(HashSlots& table);
// Allocates the block; slot contents are left uninitialised. Returns false,
// leaving the record reset, when the block cannot be had.
bool initHashSlots(HashSlots& table, int capacity, int slotBytes);
void freeHashSlots(HashSlots& table);

// Out of memory for a table: the tables are the mesh store's working memory,
// so there is no sound way on. Ends the process with a fatal message.
[[noreturn]] void hashStorageFailed();
