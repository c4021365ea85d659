#pragma once

#include "io/ControlPoint.h"
#include "io/PathNode.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QVector>

// One 2D item of a designer layer, in drawing-area pixels (y downwards).
struct PictureItem
{
    enum Kind { none = 0, line = 1, polygon = 2, polyline = 3, arrow = 4, text = 5, rectangle = 6, ellipse = 7,
                image = 8, bezier = 9 };

    // Item kinds that carry a vector path in nodes.
    static bool carriesPath(int kind) { return kind == polygon || kind == polyline || kind == bezier; }

    explicit PictureItem(int itemKind) : kind(itemKind) {}

    // Bounds of the path's points (control points excluded) or of the box
    // corners; kinds without geometry get an inverted rectangle.
    void updateBounds();
    // Scales about (cx, cy), then moves by (dx, dy).
    void transform(double sx, double sy, double cx, double cy, double dx, double dy);
    // A copy that owns its own nodes and picture.
    PictureItem* clone() const { return new PictureItem(*this); }

    // Grab points: path nodes' ends (figure starts excluded), polyline
    // points, or the four box corners of rectangles and ellipses.
    void appendControlPoints(QList<ControlPoint>& points);
    // Moves one grab point; a path's neighbouring node follows so the
    // figure stays connected. Bounds are left as they were.
    void moveControlPoint(int index, const QPointF& delta);
    // The second control point of a path node; the next node's first one
    // is mirrored about the joint so the curve stays smooth.
    void setHandle(int index, const QPointF& point);
    // Splits the path after node index at point with a straight segment.
    // The node lives in nodes, so it is valid until nodes next changes.
    PathNode* insertNodeAfter(int index, const QPointF& point);
    // Takes a path point out; the index of the removed node, or -1.
    int removeNode(int index);
    // Drops every path point inside the rectangle and closes the rest.
    void eraseNodesIn(const QRectF& rect);
    PathNode* nodeAt(int index);

    int kind;
    QColor color;
    QPointF p1;
    QPointF p2;
    // A polyline keeps its points as straight segments' ends after a figure start.
    QVector<PathNode> nodes;
    // -1 for outlines traced from pictures.
    float traceMark = 0.0f;
    QRectF bounds;

    // Named apart from the kinds text and image.
    QString textString;
    QImage picture;
    QString fontFamily;
    int fontWeight = 0;
    int pixelSize = 0;
    // Where the text was last drawn; written by the editor when it paints.
    QRect textRect;
    // The picture a converted picture was made from; only compared, never
    // followed, so it may outlive that picture.
    const PictureItem* sourceItem = nullptr;

private:
    void transformImage_(double sx, double sy, double cx, double cy, double dx, double dy);
    bool holdsPathIndex_(int index) const
    {
        return (kind == polygon || kind == bezier) && index >= 0 && index < nodes.size();
    }
    int wrapped_(int index) const { return index % nodes.size(); }
};
