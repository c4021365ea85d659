#pragma once

#include <cstdint>
#include <vector>

#include "core/Vec2i.h"
#include "geometry/QuadTreeDataBase.h"

// One triangle of a DelaunayTriangulate with its circumcircle, computed once
// from the three points. Collinear corners have no finite circle; such a
// triangle counts as containing every point, so the next insertion removes it.
class DelaunayTriangulateTri : public QuadTreeDataBase
{
public:
    DelaunayTriangulateTri(const std::vector<Vec2i>& points, int a, int b, int c);

    // Closed test: a point on the circle is inside.
    bool circleContains(double px, double py) const;
    bool hasCircle() const { return hasCircle_; }

    int32_t i0;
    int32_t i1;
    int32_t i2;
    double cx = 0.0;
    double cy = 0.0;
    double r2 = 0.0;
    double r = 0.0;

private:
    bool hasCircle_ = false;
};
