#pragma once

#include <QVector3D>
#include <QVector>

// The 3D lines of the measuring overlay: the boxes of the selected models
// (sizes), or the measured segments with arrow heads and the guide segments
// dashed, their end points marked with small balls; drawn over everything.
// The open segment's end follows the cursor. Render thread.
void paintMeasureLines();

namespace measureLines {

// The shaft and two head strokes at each end (ten points, as line pairs).
void appendArrowLine(const QVector3D& a, const QVector3D& b, QVector<QVector3D>& points);
// Dashes of 0.2 with gaps of 0.2 from a to b (line pairs).
void appendDashedLine(const QVector3D& a, const QVector3D& b, QVector<QVector3D>& points);

} // namespace measureLines
