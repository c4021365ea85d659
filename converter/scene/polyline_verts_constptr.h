#pragma once
// Read-only view of a polyline's points and per-point arrays.

#include <cstdint>

struct polyline_verts_constptr
{
    const float* verts = nullptr; // 3 floats per point
    int32_t nverts = 0;
    const int* indices = nullptr;
    const float* values = nullptr;
};
