#pragma once

#include <cstdint>

#include "geometry/TrisBoolOpSegmentSet.h"

// A triangle of the boolean's work mesh.
class TrisBoolOpTri
{
public:
    int32_t v[3] = {-1, -1, -1};
    int32_t index = -1;
    // (p1 - p0) x (p2 - p1) of the integer corners; 64-bit so that long edges
    // cannot overflow it.
    int64_t normal[3] = {0, 0, 0};
    uint8_t mask = 0;
    uint8_t classValue = 0;
    // +1 for the mesh that created it; for the other mesh of a shared
    // triangle +1 or -1 as the two normals agree or not, else 0.
    int8_t orientation[2] = {0, 0};
    TrisBoolOpSegmentSet segments; // edge keys lying on this triangle
};
