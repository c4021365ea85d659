#pragma once

#include <QVector3D>

// One triangle of a model near a drain-hole cutter, as the drilling sees it.
struct DigHoleTriTreeData
{
    virtual ~DigHoleTriTreeData() = default;

    // Index of the triangle in the drilling's topology.
    int index = -1;
    QVector3D corners[3];
    // Unit normal of the corners in their order.
    QVector3D normal;
};
