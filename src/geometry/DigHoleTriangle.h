#pragma once

#include <QVector3D>

// A triangle the drilling adds to the model or to the plug, corners in
// winding order (the face normal follows from it).
struct DigHoleTriangle
{
    QVector3D corners[3];
};
