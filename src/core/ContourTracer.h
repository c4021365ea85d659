#pragma once

#include <QImage>
#include <QPointF>
#include <QVector>

#include <vector>

// One traced outline: a closed polygon (last point equals the first) in
// pixel-corner coordinates, and the black-and-white value (0 or 1) of the
// region whose boundary it is.
struct TracedContour
{
    QVector<QPointF> points;
    int value = 0;
};

// Thresholds the picture (grey >= threshold is 1) and traces, from the outside
// inwards, the boundary of every region as a closed polygon; one-pixel steps
// are softened into diagonals. Appends to contours; the first entry is always
// the frame around the picture.
void imageToContours(const QImage& image, QVector<TracedContour>& contours, int threshold,
                     QPointF offset);

// One level of the peeling over the framed cell grid (1, 0, or -1 for removed
// cells): traces the boundaries between cells of value v and removed cells,
// then removes those regions. False when no such cell was left.
bool traceContourPass(std::vector<int>& cells, int width, int height, int v,
                      QVector<TracedContour>& contours, QPointF offset);

// Corner cutting of a closed corner list (last equals first): corners next to
// a one-pixel edge become the midpoints of their two edges.
void cornersToPoints(const QVector<QPoint>& corners, QVector<QPointF>& points, QPointF offset);
