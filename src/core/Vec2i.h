#pragma once

#include <cstdint>

// Integer 2D point. Products of its coordinates are formed in 64 bits by the
// helpers that use it, so 32-bit inputs never overflow.
struct Vec2i
{
    int32_t x = 0;
    int32_t y = 0;

    Vec2i() = default;
    Vec2i(int32_t px, int32_t py) : x(px), y(py) {}

    bool operator==(const Vec2i& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vec2i& o) const { return !(*this == o); }
};
