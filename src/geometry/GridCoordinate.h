#pragma once

#include <QVector2D>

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

bool isUsableModelCoordinate(double value);
bool isUsableGridPoint(const Vec2i& p);

// trunc(value * scale), the product in double.
bool toGrid(double value, double scale, int& out);
bool toGrid(const QVector2D& p, double scale, Vec2i& out);
// trunc(value * scale), the product in single precision.
bool toGridSingle(float value, float scale, int& out);

} // namespace GridCoordinate
