#pragma once

#include <cstdint>
#include <climits>

// Float-to-integer steps shared by the plane bins and the XY grid. Casting an
// out-of-range float is undefined in C++, so the range is checked first and
// such quotients get the value the x86 conversion gives (the "integer
// indefinite" value).
namespace GridMath {

inline int32_t truncToInt32(float q)
{
    if (!(q >= -2147483648.0f && q < 2147483648.0f))
        return INT32_MIN;
    return static_cast<int32_t>(q);
}

// Low 32 bits of the 64-bit truncation toward zero.
inline uint32_t truncToInt64Low32(float q)
{
    if (!(q >= -9223372036854775808.0f && q < 9223372036854775808.0f))
        return 0u; // INT64_MIN has zero low bits
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(q)));
}

// Largest L in 0..31 with 2^L <= v; 0 for 0 and 1.
inline int floorLog2(uint32_t v)
{
    int level = 0;
    while (v > 1u) {
        v >>= 1;
        ++level;
    }
    return level;
}

// Bin or cell size of a level: 2^L taken as a signed 32-bit integer.
inline float levelSize(int level, float step)
{
    const int32_t power = static_cast<int32_t>(1u << level);
    return static_cast<float>(power) * step;
}

} // namespace GridMath
