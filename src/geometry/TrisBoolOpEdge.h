#pragma once

#include <cstdint>
#include <vector>

#include "geometry/SmallIntList.h"

// One point where the other mesh meets a boolean edge, kept with its offset
// from a fixed reference point so that the points can be sorted along the edge.
struct TrisBoolOpEdgePoint
{
    enum Type : uint8_t { EndPoint = 0, Conflict = 1, OtherVertex = 2, OnOtherEdge = 3, InOtherTriangle = 4 };

    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    int32_t vertex = -1;
    int64_t dx = 0;
    int64_t dy = 0;
    int64_t dz = 0;
    uint8_t type = EndPoint;
    int32_t value = -1; // the other vertex, edge or triangle, by type
    int64_t squaredLength = 0;
};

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
    std::vector<TrisBoolOpEdgePoint> points;
};
