#pragma once

#include <cmath>

// std::lround's result without its library call, for the greys of a layer's
// coverage runs. Below 2^30 the truncated value and the fraction it leaves
// are exact, and lround rounds that fraction away from zero from one half
// on; anything else (huge, not a number) is left to lround itself.
inline int roundHalfAway(double value)
{
    if (!(std::fabs(value) < 1073741824.0))
        return int(std::lround(value));
    const int whole = int(value);
    const double fraction = value - double(whole);
    // Without branches: which way a fraction goes is as good as random.
    return whole + int(fraction >= 0.5) - int(fraction <= -0.5);
}
