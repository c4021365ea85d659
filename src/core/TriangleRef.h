#pragma once

#include <cstdint>

// Address of one triangle of an ElementMesh: its element and its local slot
// (removed triangles keep their slots until the element is finalized).
struct TriangleRef
{
    int32_t element = 0;
    int32_t triangle = 0;

    TriangleRef() = default;
    TriangleRef(int32_t e, int32_t t) : element(e), triangle(t) {}

    bool operator==(const TriangleRef& o) const { return element == o.element && triangle == o.triangle; }
    bool operator!=(const TriangleRef& o) const { return !(*this == o); }
};
