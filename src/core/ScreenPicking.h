#pragma once

#include <QMatrix4x4>
#include <QVector2D>
#include <QVector3D>

// Window positions (already in normalised device coordinates) turned into
// scene points with the current view of WindowOpPara.

// Two points on the pick ray under the cursor: first at the depth of the
// scene origin, second at the depth of a point 50 units farther away.
void screenToRay(double x, double y, QVector3D* first, QVector3D* second);

// The point under the cursor at the depth of the scene origin.
void screenToWorld(double x, double y, QVector3D* out);

// The projective matrix that maps the quadrilateral p0..p3 onto the unit
// square (p0 to (0,0), p1 to (1,0), p2 to (1,1), p3 to (0,1)). False, with
// out the identity, when the quadrilateral is degenerate.
bool quadToUnitSquareMatrix(QVector2D p0, QVector2D p1, QVector2D p2, QVector2D p3,
                            QMatrix4x4* out);
