#pragma once

#include <cfloat>

class QVector3D;

// Axis-aligned float box with inclusive bounds. The empty box runs from
// +FLT_MAX to -FLT_MAX on every axis, so growing it by its first point yields
// the degenerate box at that point. Grow distances are applied in double.
struct Box3f
{
    float minX = FLT_MAX;
    float minY = FLT_MAX;
    float minZ = FLT_MAX;
    float maxX = -FLT_MAX;
    float maxY = -FLT_MAX;
    float maxZ = -FLT_MAX;

    Box3f() = default;

    static Box3f fromPoint(const QVector3D& p);
    // With `ordered` a is taken as the lower corner as it stands.
    static Box3f fromTwoPoints(const QVector3D& a, const QVector3D& b, bool ordered);

    void setEmpty();
    Box3f& setFromPnt(const QVector3D& p);
    Box3f& setFromTwoPnts(const QVector3D& a, const QVector3D& b, bool ordered);

    Box3f& extend(const QVector3D& p);
    void unite(const Box3f& other);
    Box3f& expand(double d);
    void translate(const QVector3D& v);

    bool contains(const QVector3D& p) const;
    // Touching boxes intersect.
    bool intersects(const Box3f& other) const;
    // Writes the overlap (flat when the boxes only touch) into `out`; leaves
    // `out` alone and returns false when they do not meet.
    bool intersect(const Box3f& other, Box3f& out) const;

    bool isEmpty() const { return minX > maxX || minY > maxY || minZ > maxZ; }

    bool operator==(const Box3f& o) const
    {
        return minX == o.minX && minY == o.minY && minZ == o.minZ
            && maxX == o.maxX && maxY == o.maxY && maxZ == o.maxZ;
    }
    bool operator!=(const Box3f& o) const { return !(*this == o); }
};
