#pragma once

#include <QVector2D>

#include "geometry/QuadTreeDataBase.h"

// A merged section point of the plane cuts' outline builder.
class PlaneCutModelPnt : public QuadTreeDataBase
{
public:
    PlaneCutModelPnt(const QVector2D& p, int i) : point(p), index(i) {}
    QVector2D point;
    int index;
};
