#pragma once

#include <QVector2D>

#include <algorithm>
#include <cmath>

// Small plane helpers of the node-packing layout.
namespace NodeGeometry {

inline double cross(const QVector2D& a, const QVector2D& b)
{
    return double(a.x()) * b.y() - double(a.y()) * b.x();
}

inline double dot(const QVector2D& a, const QVector2D& b)
{
    return double(a.x()) * b.x() + double(a.y()) * b.y();
}

// The unit vector of v; (0, 0) stays (0, 0).
inline QVector2D unit(const QVector2D& v)
{
    const double n = std::sqrt(dot(v, v));
    return n > 0.0 ? QVector2D(float(v.x() / n), float(v.y() / n)) : QVector2D();
}

// v turned a quarter counter-clockwise.
inline QVector2D leftNormal(const QVector2D& v)
{
    return QVector2D(-v.y(), v.x());
}

// The angle that turns the direction of u onto that of v, counter-clockwise
// positive, in [-pi, pi].
inline float signedAngle(const QVector2D& u, const QVector2D& v)
{
    const QVector2D a = unit(u), b = unit(v);
    const double c = std::max(-1.0, std::min(1.0, dot(a, b)));
    const double angle = std::acos(c);
    return float(cross(a, b) < 0.0 ? -angle : angle);
}

} // namespace NodeGeometry
