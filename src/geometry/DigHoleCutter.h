#pragma once

#include <QVector3D>

#include <memory>
#include <vector>

#include "core/Box3f.h"
#include "geometry/DigHoleTriTreeData.h"

class ElementMesh;
class MeshTopology;

// The cutter of one drain hole: a straight prism or frustum with a regular
// polygon for its section, from a little outside the surface at the hole
// point to the drilling depth inside. It answers where its axis enters the
// model and reaches the inner cavity, whether a point or a triangle is clear
// of it, and, for where the surface cut cannot close the hole, whether its
// long edges pass through the shell and itself as a closed mesh for the
// kernel boolean.
class DigHoleCutter
{
public:
    using TriangleList = std::vector<QVector3D>;

    // What the drilling asks for, in the coordinates of the model's mesh.
    struct Params
    {
        QVector3D holePoint;
        // Out of the surface (the hole goes against it).
        QVector3D holeDir{0, 0, 1};
        float size = 1.0f;
        float maxDepth = 1.0f;
        float farScale = 1.0f;
        float rotation = 0.0f;
        // 1: along the line of sight, which gives the near end a longer lead.
        int perspective = 0;
        // As given in the parameter text; -1 means by shape.
        int segmentCount = -1;
        // 0 circle, 1 hexagon, 2 square.
        int type = 0;
        // The view's up direction, which orients a section with a given side count.
        QVector3D viewUp{0, 1, 0};
    };

    // Sides of the section actually used.
    static int sidesFor(int segmentCount, int type);

    void build(const Params& params);

    // The mesh's triangles whose boxes meet the cutter's box, one record
    // each, in topology order; the topology is rebuilt for that box.
    void collectNearby(ElementMesh* mesh, MeshTopology& topology,
                       std::vector<std::unique_ptr<DigHoleTriTreeData>>& out) const;

    // p against the section at its depth, made smaller by shrink (larger
    // when negative); a point on the boundary is not outside.
    bool isOutsideCutter(const QVector3D& p, double shrink) const;

    // No corner within the cutter, no edge through a side face, no long
    // edge through the triangle.
    bool isTriangleClear(const QVector3D* corners) const;

    // The segment AB crosses the triangle's plane (its ends on different
    // sides) at hit, and hit lies on the triangle within the tolerance.
    static bool segmentCutsTriangle(const QVector3D& a, const QVector3D& b, const QVector3D* corners,
                                    const QVector3D& normal, QVector3D& hit, double tolerance);
    // The tolerance the hole's cuts test their crossings with.
    static constexpr double crossingTolerance = 0.002;

    // The axis crosses a surface facing out toward the near end and, more
    // than 0.01 farther, one facing the drilling direction (the cavity wall).
    bool findEntryAndExit(const std::vector<DigHoleTriTreeData*>& nearby);

    // Every long edge passes into the cavity wall (through the outer surface,
    // or from inside the material where its near corner lies under it), no
    // deeper than the surface beyond the cavity on the axis; fills firstHits
    // and lastHits. False when one misses. Needs findEntryAndExit first.
    bool longEdgesPierceShell(const std::vector<DigHoleTriTreeData*>& nearby);

    // The cutter as a closed mesh, facing out, from the near end to `depth`
    // along the axis (at most the cutter's length).
    TriangleList solid(double depth) const;

    // Where the cut should end: halfway from the cavity wall to the next
    // surface on the axis, so that the far side of the cavity stays whole.
    double cutDepth() const;

    int segmentCount = 0;
    QVector3D nearCentre, farCentre, axis;
    double nearRadius = 0, farRadius = 0, cutterLength = 0;
    // Axial depths of the shallowest outer and the deepest cavity hit of the long edges.
    double hitDepthMin = 0, hitDepthMax = 0;
    std::vector<QVector3D> nearRing, farRing, sideNormals, firstHits, lastHits, ringDirs;
    Box3f box;
    DigHoleTriTreeData* entryTriangle = nullptr;
    DigHoleTriTreeData* exitTriangle = nullptr;
    // Axial depths from the near centre: the exit hit and the next surface beyond it.
    double exitDepth = 0, beyondExitDepth = 0;

private:
    friend class DigHoleSurfaceCut;
    void updateHitRange_(const QVector3D& h, int j);
    QVector3D ringPoint_(int i, double depth) const;
};
