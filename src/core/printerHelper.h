#pragma once

#include "core/Box2f.h"
#include "core/Box3f.h"
#include "core/Mat3d.h"
#include "core/Mat4d.h"
#include "core/Vec2d.h"
#include "core/Vec2i.h"
#include "core/Vec3d.h"
#include "core/Vec3i.h"

#include <QGenericMatrix>
#include <QVector2D>
#include <QVector3D>
#include <cstdint>
#include <utility>
#include <vector>

class QMatrix4x4;

// Small stateless geometry helpers shared by every geometric subsystem.
// Precision is fixed per function: coordinate differences are formed in float,
// products that feed a comparison or a returned scalar in double where noted,
// integer products in 64 bits.
namespace printerHelper {

// Inclusive per-axis tests; a NaN difference fails.
bool nearlyEqual2f(const QVector2D& a, const QVector2D& b, double eps);
bool nearlyEqual3f(const QVector3D& a, const QVector3D& b, double eps);

int manhattanDistanceInt(const Vec2i& a, const Vec2i& b);
double manhattanDistance2f(const QVector2D& a, const QVector2D& b);
double manhattanDistance3f(const QVector3D& a, const QVector3D& b);
double squaredDistance2f(const QVector2D& a, const QVector2D& b);
double squaredDistance3f(const QVector3D& a, const QVector3D& b);
double squaredLength2f(const QVector2D& v);
double squaredLength3f(float x, float y, float z);
double length2f(const QVector2D& v);
double cross2f(const QVector2D& a, const QVector2D& b);
double dot2f(const QVector2D& a, const QVector2D& b);
int64_t cross2Int(const Vec2i& a, const Vec2i& b);
int64_t dot2Int(const Vec2i& a, const Vec2i& b);
int64_t dot3Int(const Vec3i& a, const Vec3i& b);
void crossProductInt3(const Vec3i& a, const Vec3i& b, int64_t& x, int64_t& y, int64_t& z);

// Pair keys: the first value in the upper 32 bits.
int64_t packIntPair(int a, int b); // b sign-extended before the OR
uint64_t packIntPairUnsigned(int a, int b);
int64_t edgeKey(int a, int b); // the same key for (a, b) and (b, a)
uint64_t intPointKey(const Vec2i& p);
void unpackIntPair(int64_t key, int& hi, int& lo);

// Wraps only at the end: an index at or past n is returned plus one.
inline int nextCyclicIndex(int i, int n)
{
    return i + 1 == n ? 0 : i + 1;
}
inline int prevCyclicIndex(int i, int n)
{
    return (i != 0 ? i : n) - 1;
}
int lastIndexOf(const std::vector<int>& values, int value);
// True when u is a rotation of t; a mirrored order is false.
bool sameTriangleOrder(const int t[3], const int u[3]);

// Angles in radians, counter-clockwise.
Vec2d rotateVec2d(const Vec2d& v, double angle);
QVector2D rotate2f(const QVector2D& v, float angle);
QVector2D rotatePoint2f(const QVector2D& p, const QVector2D& centre, float angle);
// Unit direction of b's part orthogonal to a (a expected of unit length).
QVector3D orthogonalToUnit(const QVector3D& a, const QVector3D& b);
QVector3D orthogonalTo(const QVector3D& a, const QVector3D& b);
// Angle from a to b in [0, 2*pi], counted positive about `axis`.
double angleAroundAxis(const QVector3D& a, const QVector3D& b, const QVector3D& axis);

QVector3D mat3MulVec3f(const QGenericMatrix<3, 3, float>& m, const QVector3D& v);
Vec3d mat3dMulVec3(const Mat3d& m, const QVector3D& v);
void mat3dMul(const Mat3d& a, const Mat3d& b, Mat3d& out);
void mat3dToMat4d(const Mat3d& m, Mat4d& out);
void mat4dMul(const Mat4d& a, const Mat4d& b, Mat4d& out);
void mat4dToQMatrix(const Mat4d& m, QMatrix4x4& out);
void translationMat4d(const Vec3d& t, Mat4d& out);

// Reverses a sequence in place: item i swaps with item n - 1 - i.
template <typename T>
void reverseInPlace(std::vector<T>& items)
{
    const size_t n = items.size();
    for (size_t i = 0; i < n / 2; ++i)
        std::swap(items[i], items[n - 1 - i]);
}

inline void reverseIndices(std::vector<int>& indices)
{
    reverseInPlace(indices);
}

// Any 8-byte item: a 64-bit key, a pointer or an integer point.
template <typename T>
void reverseVector(std::vector<T>& items)
{
    static_assert(sizeof(T) == 8, "reverseVector takes 8-byte items");
    reverseInPlace(items);
}

template <typename Point2>
void reversePath(std::vector<Point2>& path)
{
    reverseInPlace(path);
}

inline void reversePath3f(std::vector<QVector3D>& path)
{
    reverseInPlace(path);
}

void polygonBoundingBox(const std::vector<QVector2D>& path, Box2f& box);
void boundingBoxCenter2f(const std::vector<QVector2D>& path, QVector2D& centre);
// The outputs start at +FLT_MAX (minimums) and -FLT_MAX (maximums).
void pathMinMax2f(const std::vector<QVector2D>& path, float& minX, float& maxX, float& minY,
                  float& maxY);
void triangleBoundingBox(const QVector3D& a, const QVector3D& b, const QVector3D& c, Box3f& box);
float triangleMaxExtent(const float* triangle);
// At least three points counter-clockwise from (r, 0); the first is not repeated.
void circlePoints2f(float radius, int count, std::vector<QVector2D>& points);

} // namespace printerHelper
