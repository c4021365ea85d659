#pragma once

#include "core/Vec3d.h"

struct Mat3d;
struct Mat4d;

// Double-precision quaternion, w the scalar part. Nothing keeps it at unit
// length: rotate and the matrices use it as it stands.
struct Quatd
{
    double w = 1.0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    Quatd() = default;
    Quatd(double pw, double px, double py, double pz) : w(pw), x(px), y(py), z(pz) {}

    // The rotation turning the direction of `from` onto that of `to`.
    static Quatd fromTwoVectors(const Vec3d& from, const Vec3d& to);

    // Vector part of q (0, v) q*; scales by |q|^2 when q is not a unit.
    Vec3d rotate(const Vec3d& v) const;

    Quatd conjugate() const { return Quatd(w, -x, -y, -z); }

    Mat3d toMat3() const;
    Mat4d toMat4() const;

    bool operator==(const Quatd& o) const { return w == o.w && x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Quatd& o) const { return !(*this == o); }

private:
    // Unit copy; too short gives (0, 0, 0, 0).
    Quatd normalized_() const;
};

// Hamilton product.
Quatd operator*(const Quatd& a, const Quatd& b);
