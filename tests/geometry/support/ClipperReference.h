#pragma once

#include <vector>

#include "core/Vec2i.h"

// Reference areas from the polygon clipping library, for comparisons only.
namespace ClipperReference {

using IntPaths = std::vector<std::vector<Vec2i>>;

// Area of the region inside an odd number of the paths.
double evenOddArea(const IntPaths& paths);
// Area of the union (winding number >= 1 with counter-clockwise material).
double unionArea(const IntPaths& paths);
// Area of the region covered by at least two counter-clockwise paths.
double intersectionArea(const IntPaths& a, const IntPaths& b);
// Area after a round-joined offset by delta grid units.
double roundOffsetArea(const IntPaths& paths, double delta, double arcTolerance);

} // namespace ClipperReference
