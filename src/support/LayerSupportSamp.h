#pragma once

#include <QVector2D>
#include <QVector3D>

#include "geometry/QuadTreeDataBase.h"

// One sample point of a cross-section contour where an "add-layer" support
// may go: its place, the outward direction of the contour edge it lies on,
// its index in the sample list, and whether the walk has taken or skipped it.
class LayerSupportSamp : public QuadTreeDataBase
{
public:
    LayerSupportSamp(const QVector2D& point, const QVector3D& direction, int index)
        : point(point), direction(direction), index(index)
    {
    }

    QVector2D point;
    QVector3D direction;
    int index = 0;
    bool used = false;
};
