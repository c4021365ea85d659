#include "platform/ConfigScrambler.h"

#include <cstdint>

namespace {
// Fixed for good: files scrambled with other values do not read back.
constexpr uint8_t firstKey[12] = {0x5a, 0x13, 0xc7, 0x8e, 0x21, 0xf4, 0x6b, 0x39, 0xd2, 0x07, 0xa8, 0x4c};
constexpr uint8_t secondKey[14] = {0x91, 0x2e, 0x7d, 0xb3, 0x48, 0x05, 0xec, 0x66, 0x1f, 0xca, 0x83, 0x3a, 0xf7, 0x54};
} // namespace

void scrambleConfigBytes(QByteArray& data)
{
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(uint8_t(data[i]) ^ firstKey[i % 12] ^ secondKey[i % 14]);
}
