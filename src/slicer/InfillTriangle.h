#pragma once

#include <QVector3D>

// One triangle of a hollowed model's infill, with its outward normal.
struct InfillTriangle
{
    QVector3D v[3];
    QVector3D normal;
};
