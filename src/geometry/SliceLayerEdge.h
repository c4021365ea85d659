#pragma once

#include <QVector3D>

// One joint of a section point: the point it is joined to and the face
// normal kept for the joint (that of the steepest face producing it).
struct SliceLayerEdge
{
    int pnt = -1;
    QVector3D normal;
};
