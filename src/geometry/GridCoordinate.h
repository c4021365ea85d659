#pragma once

#include <QVector2D>

#include <cmath>

#include "core/Vec2i.h"

// Conversion of model coordinates (millimetres) to the kernel's integer grid.
// Values that are not finite or lie far outside any printable volume are
// refused before the conversion: truncating them would be undefined or would
// overflow the exact integer arithmetic downstream.
namespace GridCoordinate {

// Largest accepted model coordinate magnitude (100 m).
constexpr double maxModelCoordinate = 100000.0;
// Largest grid coordinate magnitude the exact tools accept; it keeps the
// enclosing square of the Delaunay triangulation inside 32 bits.
constexpr int maxGridCoordinate = 1 << 27;

bool isUsableGridPoint(const Vec2i& p);

// Defined here, not in the library: the cut converts every contour point
// through these, twice per point, and a call across the library boundary
// cost more than the conversion itself.
inline bool isUsableModelCoordinate(double value)
{
    return std::isfinite(value) && std::fabs(value) <= maxModelCoordinate;
}

inline bool acceptGridValue(double product, int& out)
{
    if (!std::isfinite(product) || std::fabs(product) > double(maxGridCoordinate))
        return false;
    out = int(product);
    return true;
}

// trunc(value * scale), the product in double.
inline bool toGrid(double value, double scale, int& out)
{
    if (!isUsableModelCoordinate(value))
        return false;
    return acceptGridValue(value * scale, out);
}

inline bool toGrid(const QVector2D& p, double scale, Vec2i& out)
{
    int x = 0;
    int y = 0;
    if (!toGrid(p.x(), scale, x) || !toGrid(p.y(), scale, y))
        return false;
    out = Vec2i(x, y);
    return true;
}

// trunc(value * scale), the product in single precision.
bool toGridSingle(float value, float scale, int& out);

} // namespace GridCoordinate
