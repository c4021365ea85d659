#pragma once

#include <QVector3D>

#include "geometry/QuadTreeDataBase.h"

// One sample of the support-point thinning: a chosen crossing or a low point
// (cell and crossing -1 for a low point with no crossing of its own).
class DetermSupPntTreeData : public QuadTreeDataBase
{
public:
    ~DetermSupPntTreeData() override;

    int cell = -1;
    int crossing = -1;
    QVector3D point;
    QVector3D normal;
    int flags = 0;
    float z = 0.0f;
    bool removed = false;
    int rank = 0;
};
