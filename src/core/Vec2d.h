#pragma once

class QVector2D;
class QVector3D;

// Double-precision 2D vector, passed by value.
struct Vec2d
{
    double x = 0.0;
    double y = 0.0;

    Vec2d() = default;
    Vec2d(double px, double py) : x(px), y(py) {}

    // Widens the x and y of a float point exactly.
    static Vec2d fromPoint2f(const QVector2D& p);
    static Vec2d fromPoint2f(const QVector3D& p);

    void setZero() { x = 0.0; y = 0.0; }
    double squaredLength() const { return x * x + y * y; }

    bool operator==(const Vec2d& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vec2d& o) const { return !(*this == o); }
};
