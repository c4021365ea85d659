#pragma once

#include <QMatrix4x4>
#include <QVector3D>

// Maps points from normalised device coordinates back into the scene. The
// inverse of the last view-projection matrix is cached process-wide, so that
// repeated calls with the same matrix invert it only once.
class UnProject
{
public:
    // Writes the point (x, y, z in NDC) mapped through the inverse of m to
    // out; leaves out untouched (and logs a warning) when m is singular.
    static void unProject(double x, double y, double z, const QMatrix4x4& m, QVector3D* out);
};
