#pragma once

#include <cstdint>

#include "geometry/SmallIntList.h"
#include "geometry/TrisBoolOpEdgePoints.h"

// An edge of the boolean's work mesh: its ends, which meshes use it, its
// class bits and the triangles on it.
class TrisBoolOpEdge
{
public:
    int32_t v0 = -1;
    int32_t v1 = -1;
    int32_t index = -1;
    uint8_t mask = 0;
    uint8_t classBits = 0;
    SmallIntList triangles;
    SmallIntList opposite; // the third corner of each of those triangles
    TrisBoolOpEdgePoints points;
};
