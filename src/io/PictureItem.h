#pragma once

#include "io/PathNode.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QVector>

// One 2D item of a designer layer, in drawing-area pixels (y downwards).
struct PictureItem
{
    enum Kind { none = 0, line = 1, polygon = 2, polyline = 3, arrow = 4, textBox = 5, rectangle = 6, ellipse = 7,
                picture = 8, bezier = 9 };

    // Item kinds that carry a vector path in nodes.
    static bool carriesPath(int kind) { return kind == polygon || kind == polyline || kind == bezier; }

    explicit PictureItem(int itemKind) : kind(itemKind) {}

    // Bounds of the path's points (control points excluded) or of the box
    // corners; kinds without geometry get an inverted rectangle.
    void updateBounds();
    // Scales about (cx, cy), then moves by (dx, dy).
    void transform(double sx, double sy, double cx, double cy, double dx, double dy);
    PictureItem* clone() const { return new PictureItem(*this); }

    int kind;
    QColor color;
    QPointF p1;
    QPointF p2;
    // A polyline keeps its points as straight segments' ends after a figure start.
    QVector<PathNode> nodes;
    // -1 for outlines traced from pictures.
    float traceMark = 0.0f;
    QRectF bounds;
    // Text items: the text, its font, and where the editor last drew it.
    QString text;
    QString fontFamily;
    int fontWeight = 0;
    int pixelSize = 0;
    QRect textRect;
    // Image items: the picture, one pixel per drawing-area pixel from p1.
    QImage image;
};
