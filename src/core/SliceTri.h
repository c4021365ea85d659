#pragma once

#include <QVector3D>

// One triangle handed to the layer slicer: corners in winding order and the
// face normal.
struct SliceTri
{
    QVector3D corners[3];
    QVector3D normal;
};
