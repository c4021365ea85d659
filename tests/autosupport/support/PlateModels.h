#pragma once

// Boxes, rods and their unions for the plate-level operations' tests.

#include <QVector3D>

#include <QVector2D>

#include <initializer_list>
#include <vector>

#include "support/MeshGenerators.h"
#include "OverhangModels.h"

namespace PlateModels {

using MeshGenerators::TriangleList;

// An axis-aligned box, faces outward.
inline TriangleList box(const QVector3D& min, const QVector3D& max)
{
    const QVector3D p[8] = {{min.x(), min.y(), min.z()}, {max.x(), min.y(), min.z()}, {max.x(), max.y(), min.z()},
                            {min.x(), max.y(), min.z()}, {min.x(), min.y(), max.z()}, {max.x(), min.y(), max.z()},
                            {max.x(), max.y(), max.z()}, {min.x(), max.y(), max.z()}};
    TriangleList out;
    MeshGenerators::addQuad(out, p[0], p[3], p[2], p[1]);
    MeshGenerators::addQuad(out, p[4], p[5], p[6], p[7]);
    MeshGenerators::addQuad(out, p[0], p[1], p[5], p[4]);
    MeshGenerators::addQuad(out, p[1], p[2], p[6], p[5]);
    MeshGenerators::addQuad(out, p[2], p[3], p[7], p[6]);
    MeshGenerators::addQuad(out, p[3], p[0], p[4], p[7]);
    return out;
}

// The polygon (counter-clockwise in plan) extruded from z0 to z1; the caps
// are fans about its first corner, so it must be convex.
inline TriangleList prism(const std::vector<QVector2D>& polygon, float z0, float z1)
{
    TriangleList out;
    const size_t n = polygon.size();
    auto at = [](const QVector2D& p, float z) { return QVector3D(p.x(), p.y(), z); };
    for (size_t i = 1; i + 1 < n; ++i) {
        out.insert(out.end(), {at(polygon[0], z0), at(polygon[i + 1], z0), at(polygon[i], z0)});
        out.insert(out.end(), {at(polygon[0], z1), at(polygon[i], z1), at(polygon[i + 1], z1)});
    }
    for (size_t i = 0; i < n; ++i) {
        const QVector2D& a = polygon[i];
        const QVector2D& b = polygon[(i + 1) % n];
        MeshGenerators::addQuad(out, at(a, z0), at(b, z0), at(b, z1), at(a, z1));
    }
    return out;
}

inline TriangleList joined(std::initializer_list<TriangleList> parts)
{
    TriangleList out;
    for (const TriangleList& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace PlateModels
