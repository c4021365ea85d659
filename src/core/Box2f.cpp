/*
 * Builds, grows, moves and compares flat float rectangles. The setters that take points or a Box3f
 * end in setRange, which stores the bounds as given, without sorting them. extend and unite only
 * ever move a bound outwards, which is why the empty box with its swapped extremes works as their
 * starting value. No method here tests isEmpty first, so an inverted box goes through the same
 * arithmetic as a proper one.
 */
#include "core/Box2f.h"

#include "core/Box3f.h"

#include <QVector2D>
#include <QVector3D>
#include <algorithm>

namespace {

float grownDown(float v, double d)
{
    return static_cast<float>(static_cast<double>(v) - d);
}

float grownUp(float v, double d)
{
    return static_cast<float>(static_cast<double>(v) + d);
}

} // namespace

Box2f Box2f::fromPoint(const QVector2D& p)
{
    Box2f box;
    box.setFromPnt(p);
    return box;
}

Box2f Box2f::fromTwoPoints(const QVector2D& a, const QVector2D& b, bool ordered)
{
    Box2f box;
    box.setFromTwoPnts2D(a, b, ordered);
    return box;
}

Box2f Box2f::fromExtents(float minX, float maxX, float minY, float maxY)
{
    Box2f box;
    box.setRange(minX, maxX, minY, maxY);
    return box;
}

Box2f Box2f::fromBox3fXY(const Box3f& b)
{
    Box2f box;
    box.setFromBox3fXY(b);
    return box;
}

// With no points the loop does nothing and the result is the empty box.
Box2f Box2f::fromPoints(const std::vector<QVector2D>& points)
{
    Box2f box;
    for (const QVector2D& p : points)
        box.extend(p);
    return box;
}

void Box2f::setEmpty()
{
    *this = Box2f();
}

Box2f& Box2f::setFromPnt(const QVector2D& p)
{
    setRange(p.x(), p.x(), p.y(), p.y());
    return *this;
}

Box2f& Box2f::setFromPnt(const QVector3D& p)
{
    return setFromPnt(p.toVector2D());
}

// Ordered input is not checked: (5, 0) and (2, 3) give minX 5 and maxX 2, which isEmpty reports as
// empty. Unordered, the same points are sorted per axis to 2..5 and 0..3.
Box2f& Box2f::setFromTwoPnts2D(const QVector2D& a, const QVector2D& b, bool ordered)
{
    if (ordered)
        setRange(a.x(), b.x(), a.y(), b.y());
    else
        setRange(std::min(a.x(), b.x()), std::max(a.x(), b.x()),
                 std::min(a.y(), b.y()), std::max(a.y(), b.y()));
    return *this;
}

Box2f& Box2f::setFromTwoPnts(const QVector3D& a, const QVector3D& b, bool ordered)
{
    return setFromTwoPnts2D(a.toVector2D(), b.toVector2D(), ordered);
}

void Box2f::setRange(float xmin, float xmax, float ymin, float ymax)
{
    minX = xmin;
    maxX = xmax;
    minY = ymin;
    maxY = ymax;
}

void Box2f::setFromBox3fXY(const Box3f& b)
{
    setRange(b.minX, b.maxX, b.minY, b.maxY);
}

// The old bound is the first argument of min and max, so a NaN coordinate, which compares false,
// leaves it unchanged.
Box2f& Box2f::extend(float x, float y)
{
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
    return *this;
}

Box2f& Box2f::extend(const QVector2D& p)
{
    return extend(p.x(), p.y());
}

// The default empty box adds nothing, but another inverted box does: 5..2 united with 0..1 gives
// 0..2.
void Box2f::unite(const Box2f& other)
{
    minX = std::min(minX, other.minX);
    minY = std::min(minY, other.minY);
    maxX = std::max(maxX, other.maxX);
    maxY = std::max(maxY, other.maxY);
}

void Box2f::uniteXY(const Box3f& other)
{
    unite(fromBox3fXY(other));
}

// A negative d shrinks the box; a side of width 2 with d = -1.5 ends up inverted and thus empty.
void Box2f::expand(double d)
{
    expandX(d);
    expandY(d);
}

Box2f Box2f::expanded(double d) const
{
    Box2f copy = *this;
    copy.expand(d);
    return copy;
}

void Box2f::expandX(double d)
{
    minX = grownDown(minX, d);
    maxX = grownUp(maxX, d);
}

void Box2f::expandY(double d)
{
    minY = grownDown(minY, d);
    maxY = grownUp(maxY, d);
}

void Box2f::translate(const QVector2D& v)
{
    minX += v.x();
    maxX += v.x();
    minY += v.y();
    maxY += v.y();
}

// The default empty box counts as contained in any box with finite bounds.
bool Box2f::contains(const Box2f& other) const
{
    return other.minX >= minX && other.minY >= minY && maxX >= other.maxX && maxY >= other.maxY;
}

bool Box2f::intersects(const Box2f& other) const
{
    return !(minX > other.maxX || other.minX > maxX || minY > other.maxY || other.minY > maxY);
}
