#pragma once

#include <QVector2D>
#include <QVector3D>

// Float geometry on points, lines, planes and triangles. A triangle is three
// consecutive QVector3D; the inside tests expect its corners to run
// counter-clockwise about the normal n passed in.
namespace printerHelper {

// Closest point of segment ab to p; outside the segment the end is chosen by
// the projection (b from halfway on), not by distance.
void closestPointOnSegment(const QVector3D& p, const QVector3D& a, const QVector3D& b,
                           QVector3D& c);
double distancePointToSegment3f(const QVector3D& p, const QVector3D& a, const QVector3D& b,
                                QVector3D& c);
double distancePointToSegment2f(const QVector2D& p, const QVector2D& a, const QVector2D& b,
                                QVector2D& c);
double distancePointToLine(const QVector3D& p, const QVector3D& a, const QVector3D& b,
                           QVector3D& foot);
double distancePointToLine2f(const QVector2D& p, const QVector2D& a, const QVector2D& b);
// Half the distance from p to the line through a and b (|p - a| when a == b).
double halfDistanceToLine(const QVector3D& p, const QVector3D& a, const QVector3D& b);
// The distance when n has unit length; proj is p projected onto the plane.
double distancePointToPlane(const QVector3D& p, const QVector3D& q, const QVector3D& n,
                            QVector3D& proj);
double distanceToPlane(const QVector3D& p, const QVector3D& q, const QVector3D& n);
double distancePointToTriangle(const QVector3D& p, const QVector3D* triangle, const QVector3D& n,
                               QVector3D& c);
double distanceToTriangle(const QVector3D& p, const QVector3D* triangle, const QVector3D& n);

// Crossing of the line p0-p1 with a plane; false (x untouched) when the line
// runs parallel within eps.
bool linePlaneIntersection(const QVector3D& p0, const QVector3D& p1, const QVector3D& q,
                           const QVector3D& n, QVector3D& x, float eps);
// Distance between two lines with their closest points; 1e9 when parallel.
double closestPointsOfLines(const QVector3D& p0, const QVector3D& p1, const QVector3D& q0,
                            const QVector3D& q1, QVector3D& onFirst, QVector3D& onSecond,
                            bool& parallel);
// p moved towards q so that a circle of radius r about the result cuts a
// chord at height h; p itself when no such move is needed.
QVector3D offsetTowardByChord(const QVector3D& p, float r, const QVector3D& q, float h);

// p on the triangle or within tol (per axis) of its border.
bool pointInTriangleTol(const QVector3D& p, const QVector3D* triangle, const QVector3D& n,
                        double tol);
// p strictly inside; points on an edge are outside.
bool pointInTriangleStrict(const QVector3D& p, const QVector3D* triangle, const QVector3D& n);
// The segment o-p1 passes through the triangle at x. An end on the plane
// crosses only when the other end lies strictly on the normal's side.
bool segmentTriangleIntersection(const QVector3D& o, const QVector3D& p1,
                                 const QVector3D* triangle, const QVector3D& n, QVector3D& x,
                                 double tol, bool boxTest);
// As segmentTriangleIntersection with the box test on; face points at the
// first of three consecutive corners of a face record.
bool segmentFaceIntersection(const QVector3D& o, const QVector3D& p1, const QVector3D* face,
                             const QVector3D& n, QVector3D& x, double tol);
// Crossing test with the triangle (nine floats) crossed in its own plane and
// judged with n; no point reported.
bool segmentCrossesTriangle(const QVector3D& a, const QVector3D& b, const float* triangle,
                            const QVector3D& n, double tol);
// The vertical segment over (x, y) from z0 to z1 hits the triangle at hit.
bool verticalSegmentHitsTriangle(const QVector2D& xy, double z0, double z1,
                                 const QVector3D* triangle, const QVector3D& n, QVector3D& hit);
// Whether two faces meeting at an edge agree in orientation (for repair).
bool facesAgreeAtEdge(const QVector3D& e0, const QVector3D& e, const QVector3D& nA,
                      const QVector3D& nB, const QVector3D& a, const QVector3D& b);

} // namespace printerHelper
