#pragma once

#include <cfloat>
#include <cstdint>
#include <cstring>

// The key kinds of Hash. Each fixes the home slot, the equality of a stored
// key with a searched one, and how a free slot is recognised.
namespace HashKeyKinds {

inline uint32_t floatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// A 32-bit key; a negative int key hashes by its bit pattern.
struct Word
{
    using Key = uint32_t;
    static constexpr int words = 1;
    static uint32_t hashOf(Key k, const void*) { return k; }
    static bool equal(Key a, Key b, const void*) { return a == b; }
    static bool isEmpty(Key stored, Key empty, const void*) { return stored == empty; }
};

struct Float3
{
    float x, y, z;
};

// A position: equal by bit pattern; the empty marker is compared as floats.
struct Position
{
    using Key = Float3;
    static constexpr int words = 3;
    static uint32_t hashOf(const Key& k, const void*)
    {
        return floatBits(k.x) + floatBits(k.y) + floatBits(k.z);
    }
    static bool equal(const Key& a, const Key& b, const void*)
    {
        return floatBits(a.x) == floatBits(b.x) && floatBits(a.y) == floatBits(b.y)
            && floatBits(a.z) == floatBits(b.z);
    }
    static bool isEmpty(const Key& stored, const Key& empty, const void*)
    {
        return stored.x == empty.x && stored.y == empty.y && stored.z == empty.z;
    }
    static Key emptyMarker() { return Key{FLT_MAX, FLT_MAX, FLT_MAX}; }
};

// A 64-bit key; the two halves are added for the home slot.
struct Pair
{
    using Key = uint64_t;
    static constexpr int words = 2;
    static uint32_t hashOf(Key k, const void*)
    {
        return static_cast<uint32_t>(k) + static_cast<uint32_t>(k >> 32);
    }
    static bool equal(Key a, Key b, const void*) { return a == b; }
    static bool isEmpty(Key stored, Key empty, const void*) { return stored == empty; }
};

// An index into the caller's array of points; keys are equal when the points
// they name have equal x and equal y (as floats).
template <typename Point>
struct PointIndex
{
    using Key = int32_t;
    static constexpr int words = 1;
    static const Point& point(Key k, const void* external)
    {
        return static_cast<const Point*>(external)[k];
    }
    static uint32_t hashOf(Key k, const void* external)
    {
        const Point& p = point(k, external);
        return floatBits(p.x()) + floatBits(p.y());
    }
    static bool equal(Key a, Key b, const void* external)
    {
        const Point& pa = point(a, external);
        const Point& pb = point(b, external);
        return pa.x() == pb.x() && pa.y() == pb.y();
    }
    static bool isEmpty(Key stored, Key empty, const void*) { return stored == empty; }
};

} // namespace HashKeyKinds
