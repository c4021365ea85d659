/*
 * Grid range test and single-precision conversion; out stays untouched when a value is refused.
 */
#include "geometry/GridCoordinate.h"

#include <cmath>
#include <cstdlib>
#include <cstdint>

namespace GridCoordinate {

bool isUsableGridPoint(const Vec2i& p)
{
    return std::llabs(int64_t(p.x)) <= maxGridCoordinate && std::llabs(int64_t(p.y)) <= maxGridCoordinate;
}

bool toGridSingle(float value, float scale, int& out)
{
    if (!isUsableModelCoordinate(value))
        return false;
    // Rounded to float before truncation, so results can differ from toGrid's.
    const float product = scale * value;
    return acceptGridValue(product, out);
}

} // namespace GridCoordinate
