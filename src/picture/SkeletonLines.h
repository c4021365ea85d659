#pragma once

#include <QImage>
#include <QPointF>
#include <QVector>

#include <array>
#include <vector>

#include "core/ContourTracer.h"

// Thresholds the picture (grey >= threshold is light), thins every
// 8-connected group of dark pixels to a one-pixel skeleton, prunes spurs at
// junctions and walks the skeleton from its end points: one open polyline
// (value 0) per walk, in pixel positions plus the offset, appended to lines.
// Closed loops without an end point give no polyline.
void imageToSkeletonLines(const QImage& image, QVector<TracedContour>& lines, int threshold, QPointF offset);

// For each 8-bit neighbourhood code (bit j: the neighbour in direction j,
// clockwise from up-left, is dark), whether the centre pixel must stay.
std::array<bool, 256> thinningKeepTable();

// Thins the group around the seed cell in place in the framed cell grid
// (1 light, 0 dark, border light) and appends its polylines.
void thinAndTraceGroup(std::vector<int>& cells, int width, int seedX, int seedY, const std::array<bool, 256>& keep,
                       QVector<TracedContour>& lines, QPointF offset);
