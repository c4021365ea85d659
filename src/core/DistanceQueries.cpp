#include "core/DistanceQueries.h"

#include <cfloat>
#include <cmath>

#include "core/Box2f.h"
#include "core/Box3f.h"
#include "core/printerHelper.h"

namespace printerHelper {

namespace {

float dot(const QVector3D& a, const QVector3D& b)
{
    return QVector3D::dotProduct(a, b);
}

QVector3D cross(const QVector3D& a, const QVector3D& b)
{
    return QVector3D::crossProduct(a, b);
}

// p lies outside the edge from a to b: on the far side of the edge's
// outward direction (b - a) x n.
float outsideEdge(const QVector3D& p, const QVector3D& a, const QVector3D& b, const QVector3D& n)
{
    return dot(p - a, cross(b - a, n));
}

// a + d * t in double, rounded to float.
QVector3D alongInDouble(const QVector3D& a, const QVector3D& d, double t)
{
    return QVector3D(float(double(a.x()) + double(d.x()) * t),
                     float(double(a.y()) + double(d.y()) * t),
                     float(double(a.z()) + double(d.z()) * t));
}

// Crosses the segment with the plane of (t0, plane normal) and judges the
// point with the triangle test normal; the shared body of the segment tests.
bool crossTriangle(const QVector3D& o, const QVector3D& p1, const QVector3D* triangle,
                   const QVector3D& planeNormal, const QVector3D& n, QVector3D& x, double tol,
                   bool boxTest)
{
    if (boxTest) {
        Box3f triangleBox;
        triangleBoundingBox(triangle[0], triangle[1], triangle[2], triangleBox);
        if (!Box3f::fromTwoPoints(o, p1, false).intersects(triangleBox))
            return false;
    }
    const bool sideO = dot(o - triangle[0], planeNormal) > 0.0f;
    const bool sideP = dot(p1 - triangle[0], planeNormal) > 0.0f;
    if (sideO == sideP)
        return false;
    const float t = dot(triangle[0] - o, planeNormal) / dot(p1 - o, planeNormal);
    x = alongInDouble(o, p1 - o, double(t));
    return pointInTriangleTol(x, triangle, n, tol);
}

} // namespace

void closestPointOnSegment(const QVector3D& p, const QVector3D& a, const QVector3D& b,
                           QVector3D& c)
{
    const QVector3D e = b - a;
    const float length = e.length();
    const QVector3D u = e.normalized();
    const float t = dot(u, p - a);
    if (double(t) > 0.0 && double(length) > double(t))
        c = a + u * t;
    else
        c = double(t) >= double(length) * 0.5 ? b : a;
}

double distancePointToSegment3f(const QVector3D& p, const QVector3D& a, const QVector3D& b,
                                QVector3D& c)
{
    const QVector3D e = b - a;
    if (!(dot(p - a, e) > 0.0f)) {
        c = a;
    } else if (dot(p - b, -e) > 0.0f) {
        const QVector3D u = e.normalized();
        c = a + u * dot(u, p - a);
    } else {
        c = b;
    }
    return double((p - c).length());
}

double distancePointToSegment2f(const QVector2D& p, const QVector2D& a, const QVector2D& b,
                                QVector2D& c)
{
    const QVector2D e = b - a;
    if (!(dot2f(p - a, e) > 0.0)) {
        c = a;
    } else if (dot2f(p - b, -e) > 0.0) {
        const QVector2D u = e.normalized();
        c = a + u * QVector2D::dotProduct(u, p - a);
    } else {
        c = b;
    }
    return double((p - c).length());
}

double distancePointToLine(const QVector3D& p, const QVector3D& a, const QVector3D& b,
                           QVector3D& foot)
{
    const QVector3D d = (b - a).normalized();
    foot = a + d * dot(p - a, d);
    return double((p - foot).length());
}

double distancePointToLine2f(const QVector2D& p, const QVector2D& a, const QVector2D& b)
{
    const QVector2D d = (b - a).normalized();
    const QVector2D foot = a + d * float(dot2f(p - a, d));
    return double((p - foot).length());
}

double halfDistanceToLine(const QVector3D& p, const QVector3D& a, const QVector3D& b)
{
    if (a == b)
        return double((p - a).length());
    return double(0.5f * cross((a - b).normalized(), p - b).length());
}

double distancePointToPlane(const QVector3D& p, const QVector3D& q, const QVector3D& n,
                            QVector3D& proj)
{
    const float s = dot(p - q, n);
    proj = p - n * s;
    return double((n * s).length());
}

double distanceToPlane(const QVector3D& p, const QVector3D& q, const QVector3D& n)
{
    return double((n * dot(p - q, n)).length());
}

double distancePointToTriangle(const QVector3D& p, const QVector3D* triangle, const QVector3D& n,
                               QVector3D& c)
{
    bool outside = false;
    for (int k = 0; k < 3 && !outside; ++k)
        outside = outsideEdge(p, triangle[k], triangle[(k + 1) % 3], n) > 0.0f;
    if (!outside)
        return distancePointToPlane(p, triangle[0], n, c);
    double best = FLT_MAX;
    for (int k = 0; k < 3; ++k) {
        QVector3D closest;
        const double d = distancePointToSegment3f(p, triangle[k], triangle[(k + 1) % 3], closest);
        if (d < best) {
            best = d;
            c = closest;
        }
    }
    return best;
}

double distanceToTriangle(const QVector3D& p, const QVector3D* triangle, const QVector3D& n)
{
    QVector3D unused;
    return distancePointToTriangle(p, triangle, n, unused);
}

bool linePlaneIntersection(const QVector3D& p0, const QVector3D& p1, const QVector3D& q,
                           const QVector3D& n, QVector3D& x, float eps)
{
    const QVector3D d = p1 - p0;
    const float h = dot(d, n);
    if (eps > std::fabs(h))
        return false;
    const double t = double(dot(q - p0, n)) / double(h);
    x = alongInDouble(p0, d, t);
    return true;
}

double closestPointsOfLines(const QVector3D& p0, const QVector3D& p1, const QVector3D& q0,
                            const QVector3D& q1, QVector3D& onFirst, QVector3D& onSecond,
                            bool& parallel)
{
    const QVector3D d1 = (p1 - p0).normalized();
    const QVector3D d2 = (q1 - q0).normalized();
    QVector3D w = cross(d1, d2);
    const QVector3D m = cross(d2, w).normalized();
    QVector3D x;
    if (!linePlaneIntersection(p0, p1, q0, m, x, 1e-5f)) {
        parallel = true;
        return 1e9;
    }
    w.normalize();
    const float s = dot(x - q0, w);
    onFirst = x;
    onSecond = x - w * s;
    parallel = false;
    return double((w * s).length());
}

QVector3D offsetTowardByChord(const QVector3D& p, float r, const QVector3D& q, float h)
{
    const float distance = (p - q).length();
    if (h >= r || r >= distance)
        return p;
    return q + (p - q) / distance * (distance - std::sqrt(r * r - h * h));
}

bool pointInTriangleTol(const QVector3D& p, const QVector3D* triangle, const QVector3D& n,
                        double tol)
{
    for (int k = 0; k < 3; ++k)
        if (nearlyEqual3f(p, triangle[k], tol))
            return true;
    for (int k = 0; k < 3; ++k) {
        QVector3D closest;
        distancePointToSegment3f(p, triangle[k], triangle[(k + 1) % 3], closest);
        if (nearlyEqual3f(p, closest, tol))
            return true;
    }
    for (int k = 0; k < 3; ++k)
        if (nearlyEqual3f(triangle[k], triangle[(k + 1) % 3], tol))
            return false;
    for (int k = 0; k < 3; ++k)
        if (outsideEdge(p, triangle[k], triangle[(k + 1) % 3], n) > 0.0f)
            return false;
    return true;
}

bool pointInTriangleStrict(const QVector3D& p, const QVector3D* triangle, const QVector3D& n)
{
    for (int k = 0; k < 3; ++k)
        if (nearlyEqual3f(triangle[k], triangle[(k + 1) % 3], 1e-6))
            return false;
    for (int k = 0; k < 3; ++k)
        if (outsideEdge(p, triangle[k], triangle[(k + 1) % 3], n) >= 0.0f)
            return false;
    return true;
}

bool segmentTriangleIntersection(const QVector3D& o, const QVector3D& p1,
                                 const QVector3D* triangle, const QVector3D& n, QVector3D& x,
                                 double tol, bool boxTest)
{
    return crossTriangle(o, p1, triangle, n, n, x, tol, boxTest);
}

bool segmentFaceIntersection(const QVector3D& o, const QVector3D& p1, const QVector3D* face,
                             const QVector3D& n, QVector3D& x, double tol)
{
    return crossTriangle(o, p1, face, n, n, x, tol, true);
}

bool segmentCrossesTriangle(const QVector3D& a, const QVector3D& b, const float* triangle,
                            const QVector3D& n, double tol)
{
    const QVector3D corners[3] = {QVector3D(triangle[0], triangle[1], triangle[2]),
                                  QVector3D(triangle[3], triangle[4], triangle[5]),
                                  QVector3D(triangle[6], triangle[7], triangle[8])};
    const QVector3D own = cross(corners[1] - corners[0], corners[2] - corners[0]);
    QVector3D x;
    return crossTriangle(a, b, corners, own, n, x, tol, true);
}

bool verticalSegmentHitsTriangle(const QVector2D& xy, double z0, double z1,
                                 const QVector3D* triangle, const QVector3D& n, QVector3D& hit)
{
    Box2f triangleBox;
    for (int k = 0; k < 3; ++k)
        triangleBox.extend(triangle[k].x(), triangle[k].y());
    if (!Box2f::fromPoint(xy).intersects(triangleBox))
        return false;
    const QVector3D low(xy.x(), xy.y(), float(z0));
    const QVector3D high(xy.x(), xy.y(), float(z1));
    if ((dot(low - triangle[0], n) > 0.0f) == (dot(high - triangle[0], n) > 0.0f))
        return false;
    hit = QVector3D(xy.x(), xy.y(), float(z0) + dot(triangle[0] - low, n) / n.z());
    return pointInTriangleTol(hit, triangle, n, 0.002);
}

bool facesAgreeAtEdge(const QVector3D& e0, const QVector3D& e, const QVector3D& nA,
                      const QVector3D& nB, const QVector3D& a, const QVector3D& b)
{
    QVector3D mA = cross(nA, e);
    if (dot(a - e0, mA) < 0.0f)
        mA = -mA;
    QVector3D mB = cross(nB, e);
    if (dot(b - e0, mB) < 0.0f)
        mB = -mB;
    if (dot(mA, mB) < 0.0f && dot(nA, nB) >= 0.0f)
        return true;
    return std::fabs(dot((mA + mB).normalized(), (nB + nA).normalized())) > 0.5f;
}

} // namespace printerHelper
