/*
 * Quaternion arithmetic for turning vectors, building the rotation between two directions and
 * converting to matrices. Rotation goes through the product and the conjugate, and the 4x4 form is
 * filled from the 3x3 one.
 */
#include "core/Quatd.h"

#include "core/Mat3d.h"
#include "core/Mat4d.h"
#include "core/UnitTolerance.h"

#include <cmath>

// Order matters: rotating by a * b turns by b first, then by a.
Quatd operator*(const Quatd& a, const Quatd& b)
{
    return Quatd(a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
                 a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                 a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                 a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w);
}

Vec3d Quatd::rotate(const Vec3d& v) const
{
    const Quatd r = (*this * Quatd(0.0, v.x, v.y, v.z)) * conjugate();
    return Vec3d(r.x, r.y, r.z);
}

Quatd Quatd::normalized_() const
{
    const double n = w * w + x * x + y * y + z * z;
    if (UnitTolerance::isUnit(n))
        return *this;
    if (UnitTolerance::isZero(n))
        return Quatd(0.0, 0.0, 0.0, 0.0);
    const double len = std::sqrt(n);
    return Quatd(w / len, x / len, y / len, z / len);
}

// With t the angle between the directions, d is 1 + cos t and s is 2 cos(t/2), so no trigonometry
// is needed. For x onto y, d = 1 and s = 1.414, giving w = z = 0.707, a quarter turn about z.
Quatd Quatd::fromTwoVectors(const Vec3d& from, const Vec3d& to)
{
    const Vec3d u = from.normalized();
    const Vec3d v = to.normalized();
    const double d = Vec3d::dot(u, v) + 1.0;
    if (std::fabs(d) <= UnitTolerance::epsilon) {
        // Opposite directions: half a turn about any axis perpendicular to u.
        Vec3d axis = Vec3d::cross(Vec3d(1.0, 0.0, 0.0), u);
        // u lies along x, so the y axis serves instead.
        if (UnitTolerance::isZero(axis.squaredLength()))
            axis = Vec3d::cross(Vec3d(0.0, 1.0, 0.0), u);
        axis.normalize();
        return Quatd(0.0, axis.x, axis.y, axis.z);
    }
    const double s = std::sqrt(2.0 * d);
    const Vec3d c = Vec3d::cross(u, v) / s;
    return Quatd(s / 2.0, c.x, c.y, c.z).normalized_();
}

// Assumes unit length: (2, 0, 0, 0) gives the identity here, while rotate scales by 4.
Mat3d Quatd::toMat3() const
{
    Mat3d r;
    r.m[0] = 1.0 - 2.0 * (y * y + z * z);
    r.m[1] = 2.0 * (x * y - w * z);
    r.m[2] = 2.0 * (x * z + w * y);
    r.m[3] = 2.0 * (x * y + w * z);
    r.m[4] = 1.0 - 2.0 * (x * x + z * z);
    r.m[5] = 2.0 * (y * z - w * x);
    r.m[6] = 2.0 * (x * z - w * y);
    r.m[7] = 2.0 * (y * z + w * x);
    r.m[8] = 1.0 - 2.0 * (x * x + y * y);
    return r;
}

Mat4d Quatd::toMat4() const
{
    const Mat3d r = toMat3();
    Mat4d out;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            out.at(row, col) = r.at(row, col);
    out.m[15] = 1.0;
    return out;
}
