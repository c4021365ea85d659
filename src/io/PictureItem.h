#pragma once

#include "io/PathNode.h"

#include <QColor>
#include <QPointF>
#include <QVector>

// One 2D item of a designer layer, in drawing-area pixels (y downwards).
struct PictureItem
{
    // Item kinds that carry a vector path in nodes.
    enum Kind { polygon = 2, polyline = 3, bezier = 9 };

    static bool carriesPath(int kind) { return kind == polygon || kind == polyline || kind == bezier; }

    explicit PictureItem(int itemKind) : kind(itemKind) {}

    int kind;
    QColor color;
    QPointF p1;
    QPointF p2;
    QVector<PathNode> nodes;
};
