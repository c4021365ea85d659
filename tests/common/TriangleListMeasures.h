#pragma once

#include <QVector3D>

#include <vector>

// Measures of a triangle list (three corners per triangle) for tests.
namespace TriangleListMeasures {

inline double area(const std::vector<QVector3D>& t)
{
    double a = 0;
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        a += 0.5 * double(QVector3D::crossProduct(t[i + 1] - t[i], t[i + 2] - t[i]).length());
    return a;
}

// Divergence theorem: positive when the triangles close a solid and face
// out of it.
inline double signedVolume(const std::vector<QVector3D>& t)
{
    double v = 0;
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        v += double(QVector3D::dotProduct(t[i], QVector3D::crossProduct(t[i + 1], t[i + 2]))) / 6.0;
    return v;
}

} // namespace TriangleListMeasures
