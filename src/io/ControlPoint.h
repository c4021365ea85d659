#pragma once

#include <QPointF>

struct PictureItem;

// A grab point of a designer item, in drawing-area pixels. What index names
// depends on the item: a path node, a polyline point or a box corner.
struct ControlPoint
{
    QPointF point;
    PictureItem* item = nullptr;
    int index = 0;
};
