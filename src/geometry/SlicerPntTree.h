#pragma once

#include <QVector2D>

#include <vector>

#include "geometry/QuadTreeBase.h"
#include "geometry/QuadTreeDataBase.h"

class SlicerPnt : public QuadTreeDataBase
{
public:
    explicit SlicerPnt(int i) : index(i) {}
    int index;
};

// Finds an already stored point within 0.002 of queryPoint on both axes.
// The user sets queryPoint and foundIndex = -1, then searches a box around
// the query grown by 0.002; the search ends at the first match.
class SlicerPntTree : public QuadTreeBase
{
public:
    SlicerPntTree(const Box2f& bounds, qint16 depth, const std::vector<QVector2D>* pts)
        : QuadTreeBase(bounds, depth), points(pts)
    {
    }
    const std::vector<QVector2D>* points;
    QVector2D queryPoint;
    int foundIndex = -1;

protected:
    void itemTest(QuadTreeDataBase* item) override;
};
