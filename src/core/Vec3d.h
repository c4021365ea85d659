#pragma once

class QVector3D;
struct Vec3i;
struct Mat3d;
struct Mat4d;

// Double-precision 3D vector, passed by value.
struct Vec3d
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    Vec3d() = default;
    Vec3d(double px, double py, double pz) : x(px), y(py), z(pz) {}

    static Vec3d fromPoint3i(const Vec3i& p);
    static Vec3d fromQVector3D(const QVector3D& v);

    static Vec3d cross(const Vec3d& a, const Vec3d& b);
    static double dot(const Vec3d& a, const Vec3d& b);

    double squaredLength() const { return x * x + y * y + z * z; }

    // Leaves a unit vector as it is and a too-short vector unchanged.
    void normalize();
    // A unit copy; a too-short vector gives (0, 0, 0).
    Vec3d normalized() const;

    Mat3d toDiagonalMat3() const;
    Mat4d toDiagonalMat4() const;

    Vec3d operator+(const Vec3d& o) const { return Vec3d(x + o.x, y + o.y, z + o.z); }
    Vec3d operator-(const Vec3d& o) const { return Vec3d(x - o.x, y - o.y, z - o.z); }
    Vec3d operator-() const { return Vec3d(-x, -y, -z); }
    Vec3d operator*(double s) const { return Vec3d(x * s, y * s, z * s); }
    Vec3d operator/(double s) const { return Vec3d(x / s, y / s, z / s); }

    bool operator==(const Vec3d& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vec3d& o) const { return !(*this == o); }
};
