/*
 * Solves for the point equally far from three corners in whole numbers and changes to floating
 * point only for the last division, then keeps centre and radius for the tests made at each
 * insertion.
 */
#include "geometry/DelaunayTriangulateTri.h"

#include <cmath>

// The circle is found with 128-bit intermediates: squared coordinates times
// coordinate differences exceed 64 bits once coordinates pass 2^20.
DelaunayTriangulateTri::DelaunayTriangulateTri(const std::vector<Vec2i>& points, int a, int b, int c)
    : i0(a), i1(b), i2(c)
{
    using Wide = __int128;
    const Vec2i& A = points[size_t(a)];
    const Vec2i& B = points[size_t(b)];
    const Vec2i& C = points[size_t(c)];
    const Wide ax = A.x, ay = A.y, bx = B.x, by = B.y, qx = C.x, qy = C.y;
    const Wide dB = bx * bx + by * by - ax * ax - ay * ay;
    const Wide dC = qx * qx + qy * qy - ax * ax - ay * ay;
    // Zero for collinear or repeated corners, which leaves the triangle without a circle. For (0,
    // 0), (4, 0), (0, 4) d is -16, nx -64 and ny 64, giving the centre (2, 2) and r2 = 8.
    const Wide d = (qx - ax) * (by - ay) - (bx - ax) * (qy - ay);
    if (d == 0)
        return;
    const Wide nx = dC * (by - ay) - dB * (qy - ay);
    const Wide ny = dC * (bx - ax) - dB * (qx - ax);
    cx = double(nx) / (2.0 * double(d));
    cy = double(ny) / (2.0 * double(-d));
    const double ex = double(A.x) - cx;
    const double ey = double(A.y) - cy;
    r2 = ex * ex + ey * ey;
    r = std::sqrt(r2);
    hasCircle_ = std::isfinite(r2);
}

bool DelaunayTriangulateTri::circleContains(double px, double py) const
{
    if (!hasCircle_)
        return true;
    if (cx - r > px || px > cx + r || cy - r > py || py > cy + r)
        return false;
    const double dx = px - cx;
    const double dy = py - cy;
    // In that example (4, 4) lies at squared distance 8, which is not greater than r2, so it
    // counts as inside.
    return !(dx * dx + dy * dy > r2);
}
