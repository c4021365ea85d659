/*
 * Takes the smallest point-to-triangle distance over a mesh, and reports a segment as crossing
 * once one triangle is hit. The mesh functions step through the flat vertex list in threes,
 * passing the address of each first vertex to the triangle functions, which read t[0] to t[2].
 * Winding does not matter, so distances carry no inside or outside sign.
 */
#pragma once

// Distances and crossings between points, segments and triangle lists,
// written here apart from the program's own tests.

#include <QVector3D>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "support/MeshGenerators.h"

namespace MeshDistances {

using MeshGenerators::TriangleList;

// Whether the segment a-b crosses the triangle t (Moeller and Trumbore).
inline bool segmentCrossesTriangle(const QVector3D& a, const QVector3D& b, const QVector3D* t)
{
    const QVector3D d = b - a, e1 = t[1] - t[0], e2 = t[2] - t[0];
    const QVector3D p = QVector3D::crossProduct(d, e2);
    const float det = QVector3D::dotProduct(e1, p);
    // Near zero when the segment runs parallel to the triangle's plane, so one lying in that plane
    // counts as no crossing.
    if (std::fabs(det) < 1e-12f)
        return false;
    const QVector3D s = a - t[0];
    const float u = QVector3D::dotProduct(s, p) / det;
    if (u < 0.0f || u > 1.0f)
        return false;
    const QVector3D q = QVector3D::crossProduct(s, e1);
    const float v = QVector3D::dotProduct(d, q) / det;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    // k is the position along a-b from 0 to 1; an end point resting on the triangle counts as a
    // crossing.
    const float k = QVector3D::dotProduct(e2, q) / det;
    return k >= 0.0f && k <= 1.0f;
}

inline float distanceToTriangle(const QVector3D& p, const QVector3D* t)
{
    // Closest point by the regions of the triangle (Ericson).
    const QVector3D ab = t[1] - t[0], ac = t[2] - t[0], ap = p - t[0];
    const float d1 = QVector3D::dotProduct(ab, ap), d2 = QVector3D::dotProduct(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return ap.length();
    const QVector3D bp = p - t[1];
    const float d3 = QVector3D::dotProduct(ab, bp), d4 = QVector3D::dotProduct(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return bp.length();
    // vc, vb and va are unscaled weights of t[2], t[1] and t[0]. With corners (0,0,0), (4,0,0),
    // (0,4,0) and p (1,-3,0), vc is -192 and d1 / (d1 - d3) is 4 / 16, giving (1,0,0) and distance
    // 3.
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return (p - (t[0] + ab * (d1 / (d1 - d3)))).length();
    const QVector3D cp = p - t[2];
    const float d5 = QVector3D::dotProduct(ab, cp), d6 = QVector3D::dotProduct(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return cp.length();
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return (p - (t[0] + ac * (d2 / (d2 - d6)))).length();
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0)
        return (p - (t[1] + (t[2] - t[1]) * ((d4 - d3) / ((d4 - d3) + (d5 - d6))))).length();
    const float denom = 1.0f / (va + vb + vc);
    return (p - (t[0] + ab * (vb * denom) + ac * (vc * denom))).length();
}

inline float distanceToMesh(const QVector3D& p, const TriangleList& mesh)
{
    // An empty mesh returns this value, so it passes any minimum-distance check.
    float best = FLT_MAX;
    for (size_t i = 0; i + 2 < mesh.size(); i += 3)
        best = std::min(best, distanceToTriangle(p, &mesh[i]));
    return best;
}

inline bool segmentCrossesMesh(const QVector3D& a, const QVector3D& b, const TriangleList& mesh)
{
    for (size_t i = 0; i + 2 < mesh.size(); i += 3)
        if (segmentCrossesTriangle(a, b, &mesh[i]))
            return true;
    return false;
}

} // namespace MeshDistances
