#pragma once

#include <QVector3D>

#include <array>
#include <unordered_set>
#include <vector>

#include "geometry/TriangleCrossings.h"

// The triangles of a mesh, for the repair to tell whether a patch triangle
// it is about to add would pass through the surface: a patch laid across a
// part of the body (the far wall of a tube, a limb growing out of the rim)
// makes a solid that intersects itself, which a printer's slicer fills
// wrongly. Any passage counts, however slight: the patch's corners are the
// rim's own, so it meets the body only where it passes through it.
class AutoModelRepairCrossings
{
public:
    using Triangle = std::array<int, 3>;

    AutoModelRepairCrossings(const std::vector<QVector3D>& vertices, const std::vector<Triangle>& triangles);

    // Whether the triangle on these points passes through a triangle of the
    // mesh it shares no corner with. `corners` are the points' mesh
    // vertices, -1 for a point the mesh does not have.
    // Triangles in `passable` do not count: a patch continuing a skin that
    // already runs through them cannot be clear of them either.
    bool crosses(const std::array<QVector3D, 3>& points, const Triangle& corners,
                 const std::unordered_set<int>* passable = nullptr) const;

    // The mesh triangles that mesh triangle `triangle` passes through.
    std::vector<int> crossedBy(int triangle) const;

private:
    TriangleCrossings body_;
};
