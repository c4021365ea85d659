#pragma once

#include <QVector3D>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

// One triangle of a model near a drain-hole cutter, as the drilling sees it.
struct DigHoleTriTreeData
{
    enum State { Untouched = 0, InPatch = 1, RemoveWhole = 2, Crossed = 3, Removed = 4 };

    virtual ~DigHoleTriTreeData() = default;

    // Index of the triangle in the drilling's topology.
    int index = -1;
    QVector3D corners[3];
    // Unit normal of the corners in their order.
    QVector3D normal;
    int state = Untouched;
    std::vector<std::pair<QVector3D, QVector3D>> segments;
    // Per segment end: 0, 1 or 2 for the triangle edge it lies on, 255 inside.
    std::vector<std::array<uint8_t, 2>> segmentTags;
};
