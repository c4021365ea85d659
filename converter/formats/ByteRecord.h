#pragma once

#include <array>
#include <cstring>

#include "formats/ByteOrder.h"

// A fixed-size little-endian record held in its file layout; fields are
// read and written by byte offset.
template <size_t Size>
class ByteRecord
{
public:
    static constexpr size_t size = Size;

    template <typename T>
    T get(size_t offset) const
    {
        static_assert(sizeof(T) <= Size, "field larger than the record");
        T value;
        std::memcpy(&value, bytes_.data() + offset, sizeof(T));
        return simple::toStreamOrder<true>(value);
    }

    template <typename T>
    void set(size_t offset, T value)
    {
        value = simple::toStreamOrder<true>(value);
        std::memcpy(bytes_.data() + offset, &value, sizeof(T));
    }

    void clear() { bytes_.fill(0); }
    unsigned char* data() { return bytes_.data(); }
    const unsigned char* data() const { return bytes_.data(); }

private:
    std::array<unsigned char, Size> bytes_{};
};
