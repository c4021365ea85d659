#pragma once

#include <array>
#include <cstdint>

// A triangle corner by the bits of its position, and where it stands in its
// list: sorted, the corners at one position stand together.
struct CornerUse
{
    std::array<uint32_t, 3> bits;
    uint32_t corner;

    // Equal for corners at one position.
    uint64_t positionHash() const { return (uint64_t(bits[0]) << 32 | bits[1]) ^ (uint64_t(bits[2]) * 0x9e3779b97f4a7c15ull); }
    bool samePosition(const CornerUse& o) const
    {
        return bits[0] == o.bits[0] && bits[1] == o.bits[1] && bits[2] == o.bits[2];
    }
    bool operator<(const CornerUse& o) const
    {
        for (size_t k = 0; k < 3; ++k)
            if (bits[k] != o.bits[k])
                return bits[k] < o.bits[k];
        return corner < o.corner;
    }
};
