/*
 * Projects the points onto two axes square to the ray and sorts them by the first, so that
 * forPointsNear can binary search that coordinate and stop early.
 */
#include "geometry/TrisBoolOpRayShadows.h"

#include <tuple>

TrisBoolOpRayShadows::TrisBoolOpRayShadows(const std::vector<Vec3d>& points, const Vec3d& direction)
{
    // Any direction not along the ray's starts the square pair.
    const Vec3d other = std::abs(direction.z) < 0.9 ? Vec3d{0, 0, 1} : Vec3d{1, 0, 0};
    across_ = Vec3d::cross(direction, other).normalized();
    up_ = Vec3d::cross(direction, across_).normalized();
    placed_.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        placed_[i] = {Vec3d::dot(points[i], across_), Vec3d::dot(points[i], up_), i};
    std::sort(placed_.begin(), placed_.end());
}

bool TrisBoolOpRayShadows::Placed::operator<(const Placed& o) const
{
    // With `across` compared first, a search key whose `up` is -HUGE_VAL lands before the points
    // of equal `across`.
    return std::tie(across, up, index) < std::tie(o.across, o.up, o.index);
}
