/*
 * Reverses bits and bytes with plain shifts and swaps, and tells the host's byte order from how a
 * 16-bit 1 lies in memory.
 */
#include "formats/CxdlpByteOrder.h"

#include <utility>

namespace cxdlp {

BYTEORDER byteOrderJudge()
{
    const uint16_t probe = 1;
    return *reinterpret_cast<const unsigned char*>(&probe) == 1 ? HostLittleEndian : HostBigEndian;
}

void changeByteOrder(char* buffer, int length)
{
    // An odd length leaves the middle byte in place, and 0 or 1 changes nothing.
    for (int i = 0; i < length / 2; ++i)
        std::swap(buffer[i], buffer[length - 1 - i]);
}

} // namespace cxdlp

namespace {

unsigned char reversedBits(unsigned char byte)
{
    unsigned char out = 0;
    // Bit 0 goes to bit 7 and so on, so 0x16 becomes 0x68.
    for (int bit = 0; bit < 8; ++bit)
        if (byte & (1u << bit))
            out |= static_cast<unsigned char>(0x80u >> bit);
    return out;
}

} // namespace

void reverseBitsAndBytes(char* buffer, int length)
{
    for (int i = 0; i < length; ++i)
        buffer[i] = static_cast<char>(reversedBits(static_cast<unsigned char>(buffer[i])));
    if (length >= 2)
        cxdlp::changeByteOrder(buffer, length);
}

uint32_t swapBytes32(uint32_t value)
{
    // 0x11223344 becomes 0x44332211.
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}
