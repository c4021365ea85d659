#pragma once

#include <QVector>
#include <QVector2D>
#include <QVector3D>
#include <polyclipping/clipper.hpp>

#include <cstdint>
#include <vector>

#include "core/Vec2d.h"
#include "core/Vec2i.h"

// Measuring and cleaning outlines and polylines. A closed path implies the
// edge from its last point back to its first; counter-clockwise (y up) has a
// positive signed area.
namespace printerHelper {

// Twice the signed area, exact; fewer than three points give 0.
int64_t polygonArea2Int(const std::vector<Vec2i>& path);
// Signed area of the first count points (-1: all), closed back to point 0.
double polygonArea(const std::vector<QVector2D>& path, int count = -1);
// Area vector of a 3D loop: its length is the area, its direction the normal.
QVector3D polygonNormal3f(const std::vector<QVector3D>& path);
// Reverses the loop, keeping its first point first, when its area vector
// points against direction.
void orientLoop(std::vector<QVector3D>& path, const QVector3D& direction);

// Removing kind: a run of close points collapses to its last point, then
// trailing points close to the first point go (at least one point stays).
void removeClosePoints2f(std::vector<QVector2D>& path, float tol);
void removeClosePoints3f(std::vector<QVector3D>& path, float tol);
void removeClosePointsInt(std::vector<Vec2i>& path, int tol);
void removeClosePointsInt64(QVector<ClipperLib::IntPoint>& path, int tol);

// Merging kind: a run of close points keeps its first point; a path that
// arrived closed (first point repeated) is closed again afterwards.
// The 2D test is strict, the 3D test inclusive.
void mergeClosePoints2f(std::vector<QVector2D>& path, double tol);
void mergeClosePoints3f(std::vector<QVector3D>& path, double tol);

// Evenly spaced points from a to b, both ends included. A step that is not
// positive yields just the two ends.
void sampleSegment2f(const QVector2D& a, const QVector2D& b, double step,
                     std::vector<QVector2D>& out);
void sampleSegmentXY2f(const QVector2D& a, const QVector2D& b, double stepX, double stepY,
                       std::vector<QVector2D>& out);
void sampleSegmentXY2d(const Vec2d& a, const Vec2d& b, double stepX, double stepY,
                       std::vector<Vec2d>& out);
// a, a + s, a + 2s, ... with |s| = step while within the segment's length;
// only a for a step that is not positive.
void stepAlongSegment2f(const QVector2D& a, const QVector2D& b, double step,
                        std::vector<QVector2D>& out);
// Resampled closed outlines, first point not repeated.
void resamplePolyline(const std::vector<QVector2D>& path, double step,
                      std::vector<QVector2D>& out);
void resamplePath(const std::vector<QVector2D>& path, double stepX, double stepY,
                  std::vector<QVector2D>& out);

} // namespace printerHelper
