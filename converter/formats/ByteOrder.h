#pragma once

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace simple {

constexpr bool hostIsLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// Converts a value between host order and the stream's order (little-endian
// when the flag is true); the same call serves both directions.
template <bool LittleEndian, typename T>
T toStreamOrder(T value)
{
    static_assert(std::is_arithmetic<T>::value, "only numbers have a byte order");
    if constexpr (LittleEndian != hostIsLittleEndian) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        std::reverse(bytes, bytes + sizeof(T));
        std::memcpy(&value, bytes, sizeof(T));
    }
    return value;
}

}  // namespace simple
