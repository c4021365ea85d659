#pragma once

#include <cmath>

// The fixed tolerance of the vector and quaternion normalisations, applied to
// squared lengths.
namespace UnitTolerance {

constexpr double epsilon = 1e-12;

inline bool isUnit(double squaredLength)
{
    return std::fabs(squaredLength - 1.0) <= epsilon;
}

inline bool isZero(double squaredLength)
{
    return std::fabs(squaredLength) <= epsilon;
}

} // namespace UnitTolerance
