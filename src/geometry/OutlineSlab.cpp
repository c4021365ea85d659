/*
 * Triangulates the outlines once and uses that flat result for both caps, then adds a strip of
 * wall triangles along each outline, so everything lands in one flat triangle list.
 */
#include "geometry/OutlineSlab.h"

#include "core/TriangleStrips.h"
#include "geometry/Triangulate.h"

OutlineSlab::OutlineSlab()
{
    create();
}

// Defined here, where Triangulate is a complete type, as the unique_ptr member needs to delete it.
OutlineSlab::~OutlineSlab() = default;

void OutlineSlab::create()
{
    triangulator = std::make_unique<Triangulate>(200.0, false);
}

void OutlineSlab::build(const std::vector<std::vector<QVector2D>>& outlines, float thickness,
                        std::vector<QVector3D>& out)
{
    out.clear();
    triangulator->triangulatePaths(outlines, true);
    std::vector<QVector2D> caps;
    triangulator->getTriPnts(TriangulateTri::Solid, caps);
    for (size_t i = 0; i + 2 < caps.size(); i += 3) {
        // Takes corners 2, 1, 0, so the bottom cap faces away from the top one.
        for (size_t k = 3; k-- > 0;)
            out.push_back(QVector3D(caps[i + k], 0.0f));
    }
    for (size_t i = 0; i + 2 < caps.size(); i += 3) {
        for (size_t k = 0; k < 3; ++k)
            out.push_back(QVector3D(caps[i + k], thickness));
    }
    std::vector<QVector3D> top, bottom, wall, normals;
    for (const auto& outline : outlines) {
        if (outline.size() < 3)
            continue;
        top.clear();
        bottom.clear();
        // One step past the end wraps to the first point and closes the wall: four points give
        // five pairs.
        for (size_t k = 0; k <= outline.size(); ++k) {
            const QVector2D& p = outline[k % outline.size()];
            top.push_back(QVector3D(p, thickness));
            bottom.push_back(QVector3D(p, 0.0f));
        }
        printerHelper::triangulateBetweenPaths(top, bottom, wall, normals);
        out.insert(out.end(), wall.begin(), wall.end());
    }
}
