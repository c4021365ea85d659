#pragma once

#include <QVector3D>

#include <array>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The triangles of a mesh sorted into a grid of boxes, so that the repair
// can tell whether a patch triangle it is about to add would pass through
// the surface: a patch laid across a part of the body (the far wall of a
// tube, a limb growing out of the rim) makes a solid that intersects itself,
// which a printer's slicer fills wrongly.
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
    using Cell = std::array<int, 3>;
    Cell cellOf_(const QVector3D& p) const;
    // Calls visit(i) once for each mesh triangle through which the triangle
    // on `points` passes and that shares no corner with it, until visit
    // returns true; returns whether one did.
    template <typename Visit>
    bool forEachCrossed_(const std::array<QVector3D, 3>& points, const Triangle& corners, Visit visit) const;
    static long long keyOf_(const Cell& c);

    const std::vector<QVector3D>& vertices_;
    std::vector<Triangle> triangles_;
    QVector3D origin_;
    float cell_ = 1.0f;
    std::unordered_map<long long, std::vector<int>> grid_;
    // Stamps per triangle, so that one asked about in several cells is
    // tested once per question.
    mutable std::vector<unsigned> seen_;
    mutable unsigned question_ = 0;
};
