/*
 * Computes with axis-aligned boxes one axis at a time, in the same way for x, y and z. The point
 * setters overwrite all six bounds, so earlier content does not matter, whereas extend and unite
 * only widen what is there. intersect first runs intersects and takes the inner bounds only when
 * that test succeeds.
 */
#include "core/Box3f.h"

#include <QVector3D>
#include <algorithm>

Box3f Box3f::fromPoint(const QVector3D& p)
{
    Box3f box;
    box.setFromPnt(p);
    return box;
}

Box3f Box3f::fromTwoPoints(const QVector3D& a, const QVector3D& b, bool ordered)
{
    Box3f box;
    box.setFromTwoPnts(a, b, ordered);
    return box;
}

void Box3f::setEmpty()
{
    *this = Box3f();
}

Box3f& Box3f::setFromPnt(const QVector3D& p)
{
    minX = maxX = p.x();
    minY = maxY = p.y();
    minZ = maxZ = p.z();
    return *this;
}

// With ordered the corners are stored unsorted, so a pair swapped on one axis yields a box that
// isEmpty reports as empty. Without it, (4, 0, 1) and (1, 2, 3) become x 1..4, y 0..2, z 1..3.
Box3f& Box3f::setFromTwoPnts(const QVector3D& a, const QVector3D& b, bool ordered)
{
    if (ordered) {
        minX = a.x(); minY = a.y(); minZ = a.z();
        maxX = b.x(); maxY = b.y(); maxZ = b.z();
        return *this;
    }
    minX = std::min(a.x(), b.x());
    minY = std::min(a.y(), b.y());
    minZ = std::min(a.z(), b.z());
    maxX = std::max(a.x(), b.x());
    maxY = std::max(a.y(), b.y());
    maxZ = std::max(a.z(), b.z());
    return *this;
}

Box3f& Box3f::extend(const QVector3D& p)
{
    minX = std::min(minX, p.x());
    minY = std::min(minY, p.y());
    minZ = std::min(minZ, p.z());
    maxX = std::max(maxX, p.x());
    maxY = std::max(maxY, p.y());
    maxZ = std::max(maxZ, p.z());
    return *this;
}

void Box3f::unite(const Box3f& other)
{
    minX = std::min(minX, other.minX);
    minY = std::min(minY, other.minY);
    minZ = std::min(minZ, other.minZ);
    maxX = std::max(maxX, other.maxX);
    maxY = std::max(maxY, other.maxY);
    maxZ = std::max(maxZ, other.maxZ);
}

// A float combined with a double is computed in double, so d is not rounded before the sum. A
// negative d inverts an axis that is thinner than twice its magnitude.
Box3f& Box3f::expand(double d)
{
    minX = static_cast<float>(minX - d);
    minY = static_cast<float>(minY - d);
    minZ = static_cast<float>(minZ - d);
    maxX = static_cast<float>(maxX + d);
    maxY = static_cast<float>(maxY + d);
    maxZ = static_cast<float>(maxZ + d);
    return *this;
}

void Box3f::translate(const QVector3D& v)
{
    minX += v.x(); maxX += v.x();
    minY += v.y(); maxY += v.y();
    minZ += v.z(); maxZ += v.z();
}

// A point on a face counts as inside; the empty box contains no point.
bool Box3f::contains(const QVector3D& p) const
{
    return minX <= p.x() && p.x() <= maxX && minY <= p.y() && p.y() <= maxY
        && minZ <= p.z() && p.z() <= maxZ;
}

bool Box3f::intersects(const Box3f& other) const
{
    return !(minX > other.maxX || other.minX > maxX || minY > other.maxY || other.minY > maxY
             || minZ > other.maxZ || other.minZ > maxZ);
}

// out may be this box or other, because each result bound depends only on the same bound of the
// two inputs. On one axis 0..4 and 3..9 give 3..4, while 0..4 and 4..9 give the flat 4..4.
bool Box3f::intersect(const Box3f& other, Box3f& out) const
{
    if (!intersects(other))
        return false;
    out.minX = std::max(minX, other.minX);
    out.minY = std::max(minY, other.minY);
    out.minZ = std::max(minZ, other.minZ);
    out.maxX = std::min(maxX, other.maxX);
    out.maxY = std::min(maxY, other.maxY);
    out.maxZ = std::min(maxZ, other.maxZ);
    return true;
}
