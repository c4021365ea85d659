#pragma once

#include <QPointF>

struct PictureItem;

// A grab point of a designer item: where it lies in drawing-area pixels, the
// item it belongs to and which of the item's points it is (a node index, a
// point index or a box corner, by the item's kind).
struct ControlPoint
{
    QPointF point;
    PictureItem* item = nullptr;
    int index = -1;
};
