#pragma once

#include <algorithm>
#include <vector>

#include "core/Vec2i.h"

// Small integer outlines shared by the geometry tests.
namespace TestShapes {

// Counter-clockwise rectangle.
inline std::vector<Vec2i> rect(int x0, int y0, int x1, int y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

template <typename Point>
std::vector<Point> reversed(std::vector<Point> path)
{
    std::reverse(path.begin(), path.end());
    return path;
}

} // namespace TestShapes
