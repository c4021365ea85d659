#pragma once

#include <QHash>
#include <QVector3D>
#include <cstdint>
#include <cstring>

// Twelve raw bytes that name a vertex: the bit patterns of a position (exact
// merging) or three weld cell numbers (welding). Compared bytewise, so 0 and
// -0 are different positions.
struct VertexKey
{
    uint32_t w[3] = {0, 0, 0};

    static VertexKey ofPosition(const QVector3D& p)
    {
        const float xyz[3] = {p.x(), p.y(), p.z()};
        VertexKey k;
        std::memcpy(k.w, xyz, sizeof k.w);
        return k;
    }

    static VertexKey ofCell(int32_t cx, int32_t cy, int32_t cz)
    {
        VertexKey k;
        k.w[0] = static_cast<uint32_t>(cx);
        k.w[1] = static_cast<uint32_t>(cy);
        k.w[2] = static_cast<uint32_t>(cz);
        return k;
    }

    bool operator==(const VertexKey& o) const
    {
        return w[0] == o.w[0] && w[1] == o.w[1] && w[2] == o.w[2];
    }
};

inline uint qHash(const VertexKey& k, uint seed = 0)
{
    // Mix the three words so that nearby positions spread over the buckets.
    uint64_t h = seed;
    for (uint32_t word : k.w)
        h = (h ^ word) * 0x100000001B3ull;
    return static_cast<uint>(h ^ (h >> 29));
}
