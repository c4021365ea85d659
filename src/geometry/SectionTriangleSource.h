#pragma once

#include <QVector>

#include "core/TriangleRef.h"

class ElementMesh;

// Where the segments of a plane section came from, for diagnostics only:
// entry i of triangles names the triangle of mesh that gave segment i, and
// zOffset is taken off every z of those triangles.
struct SectionTriangleSource
{
    const QVector<TriangleRef>* triangles = nullptr;
    const ElementMesh* mesh = nullptr;
    float zOffset = 0.0f;
};
