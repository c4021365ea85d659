#include "geometry/GridCoordinate.h"

#include <cmath>
#include <cstdlib>
#include <cstdint>

namespace GridCoordinate {

bool isUsableModelCoordinate(double value)
{
    return std::isfinite(value) && std::fabs(value) <= maxModelCoordinate;
}

bool isUsableGridPoint(const Vec2i& p)
{
    return std::llabs(int64_t(p.x)) <= maxGridCoordinate && std::llabs(int64_t(p.y)) <= maxGridCoordinate;
}

static bool acceptGridValue(double product, int& out)
{
    if (!std::isfinite(product) || std::fabs(product) > double(maxGridCoordinate))
        return false;
    out = int(product);
    return true;
}

bool toGrid(double value, double scale, int& out)
{
    if (!isUsableModelCoordinate(value))
        return false;
    return acceptGridValue(value * scale, out);
}

bool toGrid(const QVector2D& p, double scale, Vec2i& out)
{
    int x = 0;
    int y = 0;
    if (!toGrid(p.x(), scale, x) || !toGrid(p.y(), scale, y))
        return false;
    out = Vec2i(x, y);
    return true;
}

bool toGridSingle(float value, float scale, int& out)
{
    if (!isUsableModelCoordinate(value))
        return false;
    const float product = scale * value;
    return acceptGridValue(product, out);
}

} // namespace GridCoordinate
