#pragma once

#include <cstdint>

// Integer 3D point; see Vec2i for how its products are formed.
struct Vec3i
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;

    Vec3i() = default;
    Vec3i(int32_t px, int32_t py, int32_t pz) : x(px), y(py), z(pz) {}

    bool operator==(const Vec3i& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vec3i& o) const { return !(*this == o); }
};
