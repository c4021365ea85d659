/*
 * Moves plain values between memory or a stdio stream and a chosen byte order. The stream
 * functions go through load and store, which reorder bytes in a local buffer and copy with memcpy,
 * so the raw pointer needs no alignment.
 */
#pragma once
// Fixed-width values in a chosen byte order for the binary mesh formats.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace MeshBytes {

template <class T>
inline T load(const unsigned char* p, bool big_endian)
{
    static_assert(std::is_trivially_copyable<T>::value, "plain values only");
    unsigned char b[sizeof(T)];
    // b ends up with the least significant byte first, as memcpy needs on a little-endian host:
    // big-endian 00 00 01 00 becomes 00 01 00 00, a uint32_t of 256.
    for (std::size_t i = 0; i < sizeof(T); ++i) b[i] = big_endian ? p[sizeof(T) - 1 - i] : p[i];
    T v;
    std::memcpy(&v, b, sizeof(T));
    return v;
}

template <class T>
inline void store(unsigned char* p, T v, bool big_endian)
{
    unsigned char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    for (std::size_t i = 0; i < sizeof(T); ++i) p[i] = big_endian ? b[sizeof(T) - 1 - i] : b[i];
}

template <class T>
inline bool read(std::FILE* f, T& v, bool big_endian)
{
    unsigned char b[sizeof(T)];
    if (std::fread(b, 1, sizeof(T), f) != sizeof(T)) return false;
    v = load<T>(b, big_endian);
    return true;
}

template <class T>
inline bool write(std::FILE* f, T v, bool big_endian)
{
    unsigned char b[sizeof(T)];
    store(b, v, big_endian);
    return std::fwrite(b, 1, sizeof(T), f) == sizeof(T);
}

} // namespace MeshBytes
