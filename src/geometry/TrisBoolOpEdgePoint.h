#pragma once

#include <cstdint>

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
