#pragma once

#include <QVector3D>
#include <QtGlobal>

#include <array>
#include <vector>

// One triangle of a model near a drain-hole cutter, as the drilling sees it.
struct DigHoleTriTreeData
{
    enum State {
        Untouched = 0,
        // In a surface patch and, after splitting, not crossed by the cutter.
        InPatch = 1,
        RemoveWhole = 2,
        // Crossed by the cutter: has cut segments and is replaced.
        Crossed = 3,
        Removed = 4
    };

    // On an end of a cut segment: the triangle edge it lies on (corner i to
    // corner i + 1), or insideTag.
    static constexpr quint8 insideTag = 255;

    virtual ~DigHoleTriTreeData() = default;

    // Index of the triangle in the drilling's topology.
    int index = -1;
    QVector3D corners[3];
    // Unit normal of the corners in their order.
    QVector3D normal;
    int state = Untouched;
    std::vector<std::array<QVector3D, 2>> segments;
    std::vector<std::array<quint8, 2>> segmentTags;
};
