#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "core/Vec3d.h"

// Points seen along one ray direction, for counting the triangles that rays
// from them meet: a triangle whose shadow, grown by a margin, misses a
// point's shadow neither meets that point's ray nor comes within the margin
// of it, so only the points in the box of its shadow need the full tests.
class TrisBoolOpRayShadows
{
public:
    TrisBoolOpRayShadows(const std::vector<Vec3d>& points, const Vec3d& direction);

    // visit(index) for each point whose shadow lies within `margin` of the
    // box of the shadow of the triangle with corners c[0..2].
    template <typename Visit>
    void forPointsNear(const Vec3d* c, double margin, const Visit& visit) const
    {
        // A little more, for where a ray test's own rounding lets in a point
        // on the shadow's border.
        const double grown = margin * (1.0 + 1e-6) + 1e-9;
        double low[2], high[2];
        for (int k = 0; k < 3; ++k) {
            const double seen[2] = {Vec3d::dot(c[k], across_), Vec3d::dot(c[k], up_)};
            for (int a = 0; a < 2; ++a) {
                low[a] = k == 0 ? seen[a] : std::min(low[a], seen[a]);
                high[a] = k == 0 ? seen[a] : std::max(high[a], seen[a]);
            }
        }
        const Placed from{low[0] - grown, -HUGE_VAL, 0};
        for (auto p = std::lower_bound(placed_.begin(), placed_.end(), from);
             p != placed_.end() && p->across <= high[0] + grown; ++p)
            if (p->up >= low[1] - grown && p->up <= high[1] + grown)
                visit(p->index);
    }

private:
    struct Placed
    {
        double across;
        double up;
        size_t index;

        bool operator<(const Placed& o) const;
    };
    // Two unit directions square to the ray's and to each other.
    Vec3d across_;
    Vec3d up_;
    std::vector<Placed> placed_; // by `across`
};
