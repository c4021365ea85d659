#pragma once

#include <QVector2D>

#include <vector>

#include "geometry/QuadTreeBase.h"
#include "geometry/QuadTreeDataBase.h"

// Spatial indexes of the layer slicer: merging section points, and finding
// the ends of open paths near each other.

class SliceLayerPnt : public QuadTreeDataBase
{
public:
    explicit SliceLayerPnt(int i) : index(i) {}
    int index;
};

// Stops at the first stored point within 0.002 of queryPoint on both axes.
class SliceLayerPntTree : public QuadTreeBase
{
public:
    SliceLayerPntTree(const Box2f& bounds, qint16 depth, const std::vector<QVector2D>& pts)
        : QuadTreeBase(bounds, depth), points(pts)
    {
    }
    QVector2D queryPoint;
    int foundIndex = -1;
    const std::vector<QVector2D>& points;

protected:
    void itemTest(QuadTreeDataBase* item) override;
};

class SliceLayerOpenEndPnt : public QuadTreeDataBase
{
public:
    QVector2D point;
    int isEnd = 0; // 0: first point of its open path, 1: last point
    int selfIndex = 0;
    int path = 0; // index of its open path
    int match = 0;
};

// Collects every item whose leaf meets the query box.
class SliceLayerOpenEndPntTree : public QuadTreeBase
{
public:
    using QuadTreeBase::QuadTreeBase;
};
