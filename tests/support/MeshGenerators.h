#pragma once

// Closed triangle meshes for tests, as triangle lists (three corners per
// triangle, counter-clockwise seen from outside).

#include <QVector3D>
#include <cmath>
#include <utility>
#include <vector>

namespace MeshGenerators {

using TriangleList = std::vector<QVector3D>;

inline void addQuad(TriangleList& out, const QVector3D& a, const QVector3D& b, const QVector3D& c,
                    const QVector3D& d)
{
    out.insert(out.end(), {a, b, c, a, c, d});
}

// UV sphere: `stacks` bands from pole to pole, `slices` around; poles are
// fans, so the mesh is closed. 2 * slices * (stacks - 1) triangles.
inline TriangleList sphere(float radius, int stacks, int slices, const QVector3D& centre = QVector3D())
{
    auto point = [&](int i, int j) {
        const double theta = M_PI * i / stacks;
        const double phi = 2.0 * M_PI * (j % slices) / slices;
        if (i == 0)
            return centre + QVector3D(0, 0, radius);
        if (i == stacks)
            return centre + QVector3D(0, 0, -radius);
        return centre + QVector3D(float(radius * std::sin(theta) * std::cos(phi)),
                                  float(radius * std::sin(theta) * std::sin(phi)),
                                  float(radius * std::cos(theta)));
    };
    TriangleList out;
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            const QVector3D a = point(i, j), b = point(i + 1, j), c = point(i + 1, j + 1),
                            d = point(i, j + 1);
            if (i == 0)
                out.insert(out.end(), {a, b, c});
            else if (i == stacks - 1)
                out.insert(out.end(), {a, b, d});
            else
                addQuad(out, a, b, c, d);
        }
    return out;
}

// Torus about the z axis: ring radius R, tube radius r. 2 * n * m triangles.
inline TriangleList torus(float R, float r, int n, int m, const QVector3D& centre = QVector3D())
{
    auto point = [&](int i, int j) {
        const double u = 2.0 * M_PI * (i % n) / n;
        const double v = 2.0 * M_PI * (j % m) / m;
        const double w = R + r * std::cos(v);
        return centre + QVector3D(float(w * std::cos(u)), float(w * std::sin(u)), float(r * std::sin(v)));
    };
    TriangleList out;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
            addQuad(out, point(i, j), point(i + 1, j), point(i + 1, j + 1), point(i, j + 1));
    return out;
}

// Axis-aligned cube from `min` with edge `size`: 12 triangles.
inline TriangleList cube(const QVector3D& min, float size)
{
    const QVector3D p[8] = {
        min, min + QVector3D(size, 0, 0), min + QVector3D(size, size, 0), min + QVector3D(0, size, 0),
        min + QVector3D(0, 0, size), min + QVector3D(size, 0, size), min + QVector3D(size, size, size),
        min + QVector3D(0, size, size)};
    TriangleList out;
    addQuad(out, p[0], p[3], p[2], p[1]); // bottom, facing -z
    addQuad(out, p[4], p[5], p[6], p[7]); // top
    addQuad(out, p[0], p[1], p[5], p[4]); // front, -y
    addQuad(out, p[1], p[2], p[6], p[5]); // right, +x
    addQuad(out, p[2], p[3], p[7], p[6]); // back, +y
    addQuad(out, p[3], p[0], p[4], p[7]); // left, -x
    return out;
}

// Feeds a triangle list into anything with addTriangle(a, b, c).
template <typename Mesh>
void addTo(Mesh& mesh, const TriangleList& triangles)
{
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
        mesh.addTriangle(triangles[i], triangles[i + 1], triangles[i + 2]);
}

// a followed by b.
inline TriangleList joined(TriangleList a, const TriangleList& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The triangles turned to face the other way: a closed list then encloses
// a cavity.
inline TriangleList insideOut(TriangleList triangles)
{
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
        std::swap(triangles[i + 1], triangles[i + 2]);
    return triangles;
}

} // namespace MeshGenerators
