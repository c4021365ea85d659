#pragma once

#include <limits>
#include <type_traits>

// Float-to-integer conversion for numbers read from files, or computed from
// them. A plain cast of a value outside the integer's range, or of NaN, is
// undefined; this one gives the nearest end of the range instead, and 0 for
// NaN. Values inside the range truncate toward zero, as a cast does.
template <typename Int>
Int saturatingCast(double value)
{
    static_assert(std::is_integral<Int>::value, "an integer type");
    if (value != value)
        return 0;
    constexpr Int lowest = std::numeric_limits<Int>::lowest();
    constexpr Int highest = std::numeric_limits<Int>::max();
    if (value <= double(lowest))
        return lowest;
    // double(highest) may round up past the range, so it is itself out.
    if (value >= double(highest))
        return highest;
    return static_cast<Int>(value);
}
