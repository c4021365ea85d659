#pragma once

#include <QVector3D>
#include <algorithm>
#include <cfloat>

// The box of a grid level or column, in the order min x, max x, min y, max y,
// min z, max z (note: not the order of Box3f). Closed intervals.
struct CellBox
{
    float minX = FLT_MAX;
    float maxX = -FLT_MAX;
    float minY = FLT_MAX;
    float maxY = -FLT_MAX;
    float minZ = FLT_MAX;
    float maxZ = -FLT_MAX;

    void extend(const QVector3D& lo, const QVector3D& hi)
    {
        minX = std::min(minX, lo.x());
        maxX = std::max(maxX, hi.x());
        minY = std::min(minY, lo.y());
        maxY = std::max(maxY, hi.y());
        minZ = std::min(minZ, lo.z());
        maxZ = std::max(maxZ, hi.z());
    }

    bool overlaps(float qMinX, float qMaxX, float qMinY, float qMaxY, float qMinZ, float qMaxZ) const
    {
        return !(minX > qMaxX || qMinX > maxX || minY > qMaxY || qMinY > maxY || minZ > qMaxZ
                 || qMinZ > maxZ);
    }
};
