#pragma once

#include <cstdint>
#include <vector>

// Stable sort of 64-bit entries by their high 32 bits, least significant
// digit first: for lists of keys with an item number in the low half, whose
// equal keys must keep the items' order. scratch keeps its memory for the
// next sort. Lists of up to 2^32 - 1 entries.
namespace HighWordSort {

void sort(std::vector<uint64_t>& entries, std::vector<uint64_t>& scratch);

} // namespace HighWordSort
