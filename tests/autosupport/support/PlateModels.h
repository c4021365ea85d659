#pragma once

// Boxes, rods and their unions for the plate-level operations' tests.

#include <QVector3D>

#include <initializer_list>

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

inline TriangleList joined(std::initializer_list<TriangleList> parts)
{
    TriangleList out;
    for (const TriangleList& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace PlateModels
