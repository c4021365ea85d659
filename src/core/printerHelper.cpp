/*
 * Computes distances, products, pair keys, rotations, matrix products and outline bounds from its
 * arguments alone. The larger routines rest on the smaller ones: edgeKey and intPointKey on the
 * two packers, rotatePoint2f on rotate2f, boundingBoxCenter2f on polygonBoundingBox. Results come
 * back by value or through reference parameters that are overwritten. Float, double and 64-bit
 * steps are mixed on purpose in places, so moving a cast can change results.
 */
#include "core/printerHelper.h"

#include <QMatrix4x4>
#include <algorithm>
#include <cfloat>
#include <cmath>

namespace printerHelper {

namespace {

// |a - b| with the difference in float, widened for the comparison.
double floatGap(float a, float b)
{
    return static_cast<double>(std::fabs(a - b));
}

constexpr double twoPi = 6.283185307179586476925286766559;

} // namespace

bool nearlyEqual2f(const QVector2D& a, const QVector2D& b, double eps)
{
    // Each axis is tested alone, so the accepted region is a square and not a circle: with eps 1,
    // gaps of 0.9 on both axes pass although the points lie about 1.27 apart.
    return eps >= floatGap(a.x(), b.x()) && eps >= floatGap(a.y(), b.y());
}

bool nearlyEqual3f(const QVector3D& a, const QVector3D& b, double eps)
{
    return eps >= floatGap(a.x(), b.x()) && eps >= floatGap(a.y(), b.y())
        && eps >= floatGap(a.z(), b.z());
}

int manhattanDistanceInt(const Vec2i& a, const Vec2i& b)
{
    // Unsigned arithmetic wraps like the 32-bit sum without undefined overflow.
    const uint32_t dx = static_cast<uint32_t>(a.x) - static_cast<uint32_t>(b.x);
    const uint32_t dy = static_cast<uint32_t>(a.y) - static_cast<uint32_t>(b.y);
    // The sign is read from the signed view and the negation done unsigned: 2 - 5 gives
    // 4294967293, which reads as -3, and 0u - dx turns it into 3.
    const uint32_t ax = static_cast<int32_t>(dx) < 0 ? 0u - dx : dx;
    const uint32_t ay = static_cast<int32_t>(dy) < 0 ? 0u - dy : dy;
    return static_cast<int32_t>(ax + ay);
}

double manhattanDistance2f(const QVector2D& a, const QVector2D& b)
{
    const float sum = std::fabs(a.y() - b.y()) + std::fabs(a.x() - b.x());
    return sum;
}

double manhattanDistance3f(const QVector3D& a, const QVector3D& b)
{
    // Float addition is not associative, so the brackets matter: regrouping the three terms can
    // change the last bits of the sum.
    const float sum =
        (std::fabs(a.y() - b.y()) + std::fabs(a.x() - b.x())) + std::fabs(a.z() - b.z());
    return sum;
}

double squaredDistance2f(const QVector2D& a, const QVector2D& b)
{
    const double dx = a.x() - b.x();
    const double dy = a.y() - b.y();
    return dx * dx + dy * dy;
}

double squaredDistance3f(const QVector3D& a, const QVector3D& b)
{
    const double dx = a.x() - b.x();
    const double dy = a.y() - b.y();
    const double dz = a.z() - b.z();
    return dx * dx + dy * dy + dz * dz;
}

double squaredLength2f(const QVector2D& v)
{
    // The sum is rounded to float before it is widened, unlike in squaredDistance2f: a component
    // of 2e19 already gives infinity here, while its square would still fit a double.
    const float sum = v.x() * v.x() + v.y() * v.y();
    return sum;
}

double squaredLength3f(float x, float y, float z)
{
    const float sum = x * x + y * y + z * z;
    return sum;
}

double length2f(const QVector2D& v)
{
    const float sum = v.x() * v.x() + v.y() * v.y();
    return std::sqrt(static_cast<double>(sum));
}

double cross2f(const QVector2D& a, const QVector2D& b)
{
    // Widening before the multiplication keeps each product of two floats exact, so only the
    // subtraction rounds. The result is positive when b lies counter-clockwise of a: (1, 0) and
    // (0, 1) give 1.
    return static_cast<double>(a.x()) * b.y() - static_cast<double>(a.y()) * b.x();
}

double dot2f(const QVector2D& a, const QVector2D& b)
{
    return static_cast<double>(a.y()) * b.y() + static_cast<double>(a.x()) * b.x();
}

int64_t cross2Int(const Vec2i& a, const Vec2i& b)
{
    // One widened operand makes the whole product 64-bit; 100000 * 100000 would not fit in 32
    // bits.
    return int64_t(a.x) * b.y - int64_t(a.y) * b.x;
}

int64_t dot2Int(const Vec2i& a, const Vec2i& b)
{
    return int64_t(a.y) * b.y + int64_t(a.x) * b.x;
}

int64_t dot3Int(const Vec3i& a, const Vec3i& b)
{
    return int64_t(a.z) * b.z + int64_t(a.y) * b.y + int64_t(a.x) * b.x;
}

void crossProductInt3(const Vec3i& a, const Vec3i& b, int64_t& x, int64_t& y, int64_t& z)
{
    x = int64_t(a.y) * b.z - int64_t(a.z) * b.y;
    y = int64_t(a.z) * b.x - int64_t(a.x) * b.z;
    z = int64_t(a.x) * b.y - int64_t(a.y) * b.x;
}

int64_t packIntPair(int a, int b)
{
    const uint64_t hi = static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32;
    const uint64_t lo = static_cast<uint64_t>(static_cast<int64_t>(b));
    return static_cast<int64_t>(hi | lo);
}

uint64_t packIntPairUnsigned(int a, int b)
{
    // Both halves are cut to 32 bits, so distinct pairs get distinct keys even with negative
    // values: (1, -1) becomes 0x00000001FFFFFFFF.
    return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

int64_t edgeKey(int a, int b)
{
    // Sorting first makes the key independent of direction: (7, 3) and (3, 7) both give 3 * 2^32 +
    // 7 = 12884901895.
    return packIntPair(std::min(a, b), std::max(a, b));
}

uint64_t intPointKey(const Vec2i& p)
{
    return packIntPairUnsigned(p.x, p.y);
}

void unpackIntPair(int64_t key, int& hi, int& lo)
{
    const uint64_t bits = static_cast<uint64_t>(key);
    hi = static_cast<int32_t>(static_cast<uint32_t>(bits >> 32));
    lo = static_cast<int32_t>(static_cast<uint32_t>(bits));
}

int lastIndexOf(const std::vector<int>& values, int value)
{
    // The size becomes an int before 1 is subtracted, so an empty vector starts at -1 and skips
    // the loop; in size_t the subtraction would wrap to a huge index.
    for (int i = static_cast<int>(values.size()) - 1; i >= 0; --i)
        if (values[i] == value)
            return i;
    return -1;
}

bool sameTriangleOrder(const int t[3], const int u[3])
{
    for (int k = 0; k < 3; ++k) {
        if (u[k] != t[0])
            continue;
        // The first match of t[0] settles the answer, which presumes three distinct corners. For t
        // = {4, 7, 9} and u = {9, 4, 7} the match is at k = 1, then u[2] = 7 and u[0] = 9 agree.
        return u[(k + 1) % 3] == t[1] && u[(k + 2) % 3] == t[2];
    }
    return false;
}

Vec2d rotateVec2d(const Vec2d& v, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return Vec2d(c * v.x - s * v.y, c * v.y + s * v.x);
}

QVector2D rotate2f(const QVector2D& v, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float x = c * v.x() - s * v.y();
    const float y = c * v.y() + s * v.x();
    return QVector2D(x, y);
}

QVector2D rotatePoint2f(const QVector2D& p, const QVector2D& centre, float angle)
{
    // The rotation turns about the origin, so the centre is subtracted first and added back after:
    // (2, 1) about (1, 1) by a quarter turn lands at (1, 2), up to rounding.
    return centre + rotate2f(p - centre, angle);
}

QVector3D orthogonalToUnit(const QVector3D& a, const QVector3D& b)
{
    // Removes b's projection on a: for a = (1, 0, 0) and b = (3, 4, 0) the dot product is 3, the
    // rest is (0, 4, 0) and the result (0, 1, 0). If b is parallel to a, nothing is left to give a
    // direction.
    return (b - QVector3D::dotProduct(a, b) * a).normalized();
}

QVector3D orthogonalTo(const QVector3D& a, const QVector3D& b)
{
    return orthogonalToUnit(a.normalized(), b);
}

double angleAroundAxis(const QVector3D& a, const QVector3D& b, const QVector3D& axis)
{
    // Not clamped: callers pass directions whose cosine stays within [-1, 1].
    const float t = std::acos(QVector3D::dotProduct(a, b) / (b.length() * a.length()));
    // acos covers only 0 to pi, so the side comes from the cross product's sign along the axis.
    // From (1, 0, 0) to (0, -1, 0) about +z the sign is negative and pi/2 becomes 3*pi/2.
    if (QVector3D::dotProduct(QVector3D::crossProduct(a, b), axis) >= 0.0f)
        return t;
    return twoPi - static_cast<double>(t);
}

QVector3D mat3MulVec3f(const QGenericMatrix<3, 3, float>& m, const QVector3D& v)
{
    float out[3];
    for (int i = 0; i < 3; ++i)
        out[i] = m(i, 0) * v.x() + m(i, 1) * v.y() + m(i, 2) * v.z();
    return QVector3D(out[0], out[1], out[2]);
}

Vec3d mat3dMulVec3(const Mat3d& m, const QVector3D& v)
{
    const double x = v.x(), y = v.y(), z = v.z();
    return Vec3d(m.m[0] * x + m.m[1] * y + m.m[2] * z,
                 m.m[3] * x + m.m[4] * y + m.m[5] * z,
                 m.m[6] * x + m.m[7] * y + m.m[8] * z);
}

void mat3dMul(const Mat3d& a, const Mat3d& b, Mat3d& out)
{
    Mat3d product; // out may alias a or b
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            product.at(r, c) = a.at(r, 0) * b.at(0, c) + a.at(r, 1) * b.at(1, c)
                             + a.at(r, 2) * b.at(2, c);
    out = product;
}

void mat3dToMat4d(const Mat3d& m, Mat4d& out)
{
    // Only the upper left 3x3 block and the last corner are written below; the other cells keep
    // the values a new Mat4d starts with.
    Mat4d result;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result.at(r, c) = m.at(r, c);
    result.m[15] = 1.0;
    out = result;
}

void mat4dMul(const Mat4d& a, const Mat4d& b, Mat4d& out)
{
    Mat4d product; // out may alias a or b
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += a.at(r, k) * b.at(k, c);
            product.at(r, c) = sum;
        }
    out = product;
}

void mat4dToQMatrix(const Mat4d& m, QMatrix4x4& out)
{
    float values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = static_cast<float>(m.m[i]);
    // The row-major constructor marks the matrix as general.
    out = QMatrix4x4(values);
}

void translationMat4d(const Vec3d& t, Mat4d& out)
{
    out = Mat4d::identity();
    // In row-major order 3, 7 and 11 are the last column, which moves column vectors. They must be
    // set after the identity, which would overwrite them.
    out.m[3] = t.x;
    out.m[7] = t.y;
    out.m[11] = t.z;
}

void polygonBoundingBox(const std::vector<QVector2D>& path, Box2f& box)
{
    // extend only grows the box, so without this reset the caller's earlier bounds would stay in
    // the result.
    box.setEmpty();
    for (const QVector2D& p : path)
        box.extend(p.x(), p.y());
}

void boundingBoxCenter2f(const std::vector<QVector2D>& path, QVector2D& centre)
{
    if (path.empty()) {
        centre = QVector2D(0.0f, 0.0f);
        return;
    }
    Box2f box;
    polygonBoundingBox(path, box);
    // This is the middle of the bounds, not the mean of the points: x values 2, 3 and 6 give 4.
    centre = QVector2D((box.minX + box.maxX) * 0.5f, (box.minY + box.maxY) * 0.5f);
}

void pathMinMax2f(const std::vector<QVector2D>& path, float& minX, float& maxX, float& minY,
                  float& maxY)
{
    // The first ordinary point replaces these start values. An empty path leaves each minimum
    // above its maximum, which a caller can test for.
    minX = FLT_MAX;
    minY = FLT_MAX;
    maxX = -FLT_MAX;
    maxY = -FLT_MAX;
    for (const QVector2D& p : path) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
}

void triangleBoundingBox(const QVector3D& a, const QVector3D& b, const QVector3D& c, Box3f& box)
{
    box.setFromTwoPnts(a, b, false);
    box.extend(c);
}

float triangleMaxExtent(const float* triangle)
{
    float extent = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        // The nine floats are three corners of x, y, z, so the same axis recurs every third value.
        // Corners (0, 0, 0), (4, 0, 0) and (0, 3, 1) span 4, 3 and 1 and yield 4, although the
        // longest edge is longer.
        const float v0 = triangle[axis], v1 = triangle[3 + axis], v2 = triangle[6 + axis];
        const float lo = std::min(v0, std::min(v1, v2));
        const float hi = std::max(v0, std::max(v1, v2));
        extent = axis == 0 ? hi - lo : std::max(extent, hi - lo);
    }
    return extent;
}

void circlePoints2f(float radius, int count, std::vector<QVector2D>& points)
{
    // The clamp comes before the resize and the division, so a zero or negative count still yields
    // a triangle.
    count = std::max(count, 3);
    points.resize(static_cast<size_t>(count));
    points[0] = QVector2D(radius, 0.0f);
    for (int j = 1; j < count; ++j) {
        // Each angle is computed from j in double instead of by adding up steps, so rounding does
        // not build up around the circle.
        const float t = static_cast<float>(j * twoPi / count);
        points[j] = QVector2D(radius * std::cos(t), radius * std::sin(t));
    }
}

} // namespace printerHelper
