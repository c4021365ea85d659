/*
 * Converts integer and float points to double vectors and supplies their products, unit vectors
 * and diagonal matrices. Both normalising methods test the squared length first, so a square root
 * is taken only when a division follows.
 */
#include "core/Vec3d.h"

#include "core/Mat3d.h"
#include "core/Mat4d.h"
#include "core/UnitTolerance.h"
#include "core/Vec3i.h"

#include <QVector3D>
#include <cmath>

Vec3d Vec3d::fromPoint3i(const Vec3i& p)
{
    return Vec3d(p.x, p.y, p.z);
}

Vec3d Vec3d::fromQVector3D(const QVector3D& v)
{
    return Vec3d(v.x(), v.y(), v.z());
}

Vec3d Vec3d::cross(const Vec3d& a, const Vec3d& b)
{
    return Vec3d(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

double Vec3d::dot(const Vec3d& a, const Vec3d& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

void Vec3d::normalize()
{
    const double n = squaredLength();
    if (UnitTolerance::isUnit(n) || UnitTolerance::isZero(n))
        return;
    const double len = std::sqrt(n);
    x /= len;
    y /= len;
    z /= len;
}

Vec3d Vec3d::normalized() const
{
    const double n = squaredLength();
    if (UnitTolerance::isUnit(n))
        return *this;
    // A squared length up to 1e-12, so a length of about 1e-6, counts as zero.
    if (UnitTolerance::isZero(n))
        return Vec3d();
    const double len = std::sqrt(n);
    return Vec3d(x / len, y / len, z / len);
}

Mat3d Vec3d::toDiagonalMat3() const
{
    Mat3d m;
    m.m[0] = x;
    m.m[4] = y;
    m.m[8] = z;
    return m;
}

Mat4d Vec3d::toDiagonalMat4() const
{
    Mat4d m;
    m.m[0] = x;
    m.m[5] = y;
    m.m[10] = z;
    // The last diagonal entry is 1 so that w passes through unscaled.
    m.m[15] = 1.0;
    return m;
}
