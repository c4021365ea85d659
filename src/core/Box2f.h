#pragma once

#include <cfloat>
#include <vector>

class QVector2D;
class QVector3D;
struct Box3f;

// Axis-aligned float rectangle with inclusive bounds. The empty box runs from
// +FLT_MAX to -FLT_MAX, so the first point it is grown by becomes both corners.
// Grow distances are applied in double and stored as float.
struct Box2f
{
    float minX = FLT_MAX;
    float minY = FLT_MAX;
    float maxX = -FLT_MAX;
    float maxY = -FLT_MAX;

    Box2f() = default;

    static Box2f fromPoint(const QVector2D& p);
    // With `ordered` a is taken as the lower corner as it stands.
    static Box2f fromTwoPoints(const QVector2D& a, const QVector2D& b, bool ordered);
    // Note the order: both x extents first.
    static Box2f fromExtents(float minX, float maxX, float minY, float maxY);
    static Box2f fromBox3fXY(const Box3f& b);
    static Box2f fromPoints(const std::vector<QVector2D>& points);

    void setEmpty();
    Box2f& setFromPnt(const QVector2D& p);
    Box2f& setFromPnt(const QVector3D& p);
    Box2f& setFromTwoPnts2D(const QVector2D& a, const QVector2D& b, bool ordered);
    Box2f& setFromTwoPnts(const QVector3D& a, const QVector3D& b, bool ordered);
    void setRange(float xmin, float xmax, float ymin, float ymax);
    void setFromBox3fXY(const Box3f& b);

    Box2f& extend(float x, float y);
    Box2f& extend(const QVector2D& p);
    void unite(const Box2f& other);
    void uniteXY(const Box3f& other);

    void expand(double d);
    Box2f expanded(double d) const;
    void expandX(double d);
    void expandY(double d);
    void translate(const QVector2D& v);

    // True when `other` lies inside this box, equal bounds included.
    bool contains(const Box2f& other) const;
    // Touching boxes intersect.
    bool intersects(const Box2f& other) const;

    bool isEmpty() const { return minX > maxX || minY > maxY; }

    bool operator==(const Box2f& o) const
    {
        return minX == o.minX && minY == o.minY && maxX == o.maxX && maxY == o.maxY;
    }
    bool operator!=(const Box2f& o) const { return !(*this == o); }
};
