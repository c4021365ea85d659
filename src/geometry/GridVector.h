#pragma once

#include <cstdint>
#include <cstdlib>

#include "core/Vec2i.h"

// Small exact helpers on integer grid vectors.
namespace GridVector {

inline Vec2i minus(const Vec2i& a, const Vec2i& b)
{
    return Vec2i(a.x - b.x, a.y - b.y);
}

// |dx| + |dy| in 64 bits.
inline int64_t manhattanLength(const Vec2i& v)
{
    return std::llabs(int64_t(v.x)) + std::llabs(int64_t(v.y));
}

} // namespace GridVector
