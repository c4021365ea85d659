#pragma once

#include <QVector2D>

#include "core/Vec2i.h"
#include "core/Vec3i.h"

// Segment and triangle tests on integer work coordinates, decided exactly
// with 64-bit products. A triangle is three consecutive Vec3i whose corners
// run counter-clockwise about its integer normal. With boxTest set, inputs
// whose bounding boxes do not overlap (touching counts) are rejected first.
namespace printerHelper {

// p in the rectangle of a and b, bounds included; with ordered a is the lower
// corner as passed.
bool pointInSegmentRectInt(const Vec2i& p, const Vec2i& a, const Vec2i& b, bool ordered);
// p on the line through a and b (and, with boxTest, within their box).
bool pointOnSegmentInt3(const Vec3i& p, const Vec3i& a, const Vec3i& b, bool boxTest);
// As pointOnSegmentInt3, but the ends themselves are not inside.
bool pointInsideSegmentInt3(const Vec3i& p, const Vec3i& a, const Vec3i& b, bool boxTest);
// p strictly inside the triangle; edges and corners are outside.
bool pointInTriangleInt3(const Vec3i& p, const Vec3i* triangle, const Vec3i& normal,
                         bool boxTest);

// The closed segments PQ and RS meet: touching and collinear count.
bool segmentsIntersectInt(const Vec2i& P, const Vec2i& Q, const Vec2i& R, const Vec2i& S,
                          bool boxTest);
// As segmentsIntersectInt, and writes a meeting point (rounded half away
// from zero).
bool intersectSegmentsInt(const Vec2i& P, const Vec2i& Q, const Vec2i& R, const Vec2i& S,
                          Vec2i& x, bool boxTest);
bool segmentsIntersect2f(const QVector2D& P, const QVector2D& Q, const QVector2D& R,
                         const QVector2D& S, bool boxTest);
// Coplanar 3D segments that meet, with the meeting point.
bool intersectSegmentsInt3(const Vec3i& P, const Vec3i& Q, const Vec3i& R, const Vec3i& S,
                           Vec3i& x, bool boxTest);
// The segment PQ passes through the triangle, with the crossing point.
bool segmentTriangleIntersectionInt(const Vec3i& P, const Vec3i& Q, const Vec3i* triangle,
                                    const Vec3i& normal, Vec3i& x, bool boxTest);

} // namespace printerHelper
