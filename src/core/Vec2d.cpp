/*
 * Widens float points to double, ignoring z in the 3D overload.
 */
#include "core/Vec2d.h"

#include <QVector2D>
#include <QVector3D>

Vec2d Vec2d::fromPoint2f(const QVector2D& p)
{
    return Vec2d(p.x(), p.y());
}

Vec2d Vec2d::fromPoint2f(const QVector3D& p)
{
    return Vec2d(p.x(), p.y());
}
