#pragma once

#include <QVector3D>
#include <QtGlobal>

// A point of the cut outline on one triangle, with the triangle edge it lies
// on (corner i to corner i + 1) or 255 inside the triangle or for a corner.
struct OutlinePoint
{
    QVector3D point;
    quint8 tag = 255;
};
