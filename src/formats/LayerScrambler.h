#pragma once

#include <cstdint>

#include "formats/ZelDlpSecrets.h"

// XORs layer data with a key stream made from the file's layer-data key and
// the layer index. Applying it twice restores the data. The variant follows
// the encoding flags: bit 4 phz, else bit 6 fdg, else vxr.
namespace LayerScrambler {

constexpr uint32_t kPhzFlag = 0x10;
constexpr uint32_t kFdgFlag = 0x40;

// data must have room for whole 32-bit words covering size bytes; bytes of
// the last word beyond size are changed too but are not part of the layer.
// Nothing happens when key is 0.
void scrambleLayerData(uint8_t* data, uint32_t size, uint32_t key, uint32_t layer, uint32_t flags,
                       const ZelDlpSecrets::ScramblerWords& words);

} // namespace LayerScrambler
