#pragma once

#include <cstdint>

// Byte-order helpers of the cxdlp family (also used by the Lumora files).
// byteOrderJudge and changeByteOrder keep these names: plug-ins look them up
// in the program.
namespace cxdlp {

enum BYTEORDER { HostLittleEndian = 0, HostBigEndian = 1 };

BYTEORDER byteOrderJudge();
// Reverses the order of the first length bytes in place.
void changeByteOrder(char* buffer, int length);

} // namespace cxdlp

// Reverses the bit order inside every byte, then the order of the bytes.
void reverseBitsAndBytes(char* buffer, int length);
uint32_t swapBytes32(uint32_t value);
