#pragma once

#include <QVector2D>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Vec2i.h"

// Small outlines shared by the geometry tests.
namespace TestShapes {

// Counter-clockwise rectangle.
inline std::vector<Vec2i> rect(int x0, int y0, int x1, int y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Regular polygon on the integer grid, counter-clockwise, its first corner
// at angle turn.
inline std::vector<Vec2i> regularPolygon(int sides, int radius, Vec2i centre, double turn = 0.0)
{
    std::vector<Vec2i> path;
    for (int k = 0; k < sides; ++k) {
        const double a = turn + 2.0 * M_PI * k / sides;
        path.push_back(Vec2i(centre.x + int(std::lround(radius * std::cos(a))),
                             centre.y + int(std::lround(radius * std::sin(a)))));
    }
    return path;
}

// Rectangle from corner (x0, y0) to corner (x1, y1), counter-clockwise when
// x0 < x1 and y0 < y1.
inline std::vector<QVector2D> rectF(float x0, float y0, float x1, float y1, bool clockwise = false)
{
    std::vector<QVector2D> path{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    if (clockwise)
        std::reverse(path.begin(), path.end());
    return path;
}

// Counter-clockwise square with its lowest corner at (x0, y0).
inline std::vector<QVector2D> squareF(float x0, float y0, float side)
{
    return rectF(x0, y0, x0 + side, y0 + side);
}

template <typename Point>
std::vector<Point> reversed(std::vector<Point> path)
{
    std::reverse(path.begin(), path.end());
    return path;
}

} // namespace TestShapes
