#pragma once

#include <QVector3D>

#include <functional>
#include <vector>

#include "geometry/DigHoleTriTreeData.h"
#include "geometry/DigHoleTriangle.h"
#include "geometry/OutlinePoint.h"

class DigHoleCutter;
class MeshTopology;

// Cuts the outer surface around a drain hole and the wall of the inner
// cavity along the cutter's side faces, builds the hole's wall between the
// two cut outlines and sorts every affected triangle: to be removed from the
// model (state RemoveWhole or Crossed), new triangles for the model, and the
// triangles of the drilled-out plug. The mesh itself is not touched here.
class DigHoleSurfaceCut
{
public:
    enum Patch { Outer = 0, Inner = 1 };
    enum Result { Done, Stopped, Missed };
    // Called between the steps with the progress reached; false stops the run.
    using StepCheck = std::function<bool(float progress)>;

    // nearby: the cutter's records in topology order (record i has index i);
    // the cutter's entry and exit triangles must have been found.
    DigHoleSurfaceCut(DigHoleCutter& cutter, const MeshTopology& topology,
                      const std::vector<DigHoleTriTreeData*>& nearby);

    // Missed: a long edge of the cutter crosses nothing of a patch (the
    // surface is not there, the model is not hollow there, or the hole does
    // not reach the cavity).
    Result run(const StepCheck& step);

    // After a run: whether an edge of the plug is not met edge to edge by
    // exactly one other face the other way round, or an edge of the model
    // the cut made or took a triangle from is left neither so met, nor gone
    // with both its faces, nor as it was. Then the result must not be used.
    bool leavesOpenSeams() const;

    std::vector<DigHoleTriTreeData*> patches[2];
    std::vector<DigHoleTriangle> newTriangles;
    std::vector<DigHoleTriangle> plugTriangles;

private:
    struct WallSegment;

    void collectSurfacePatch_(DigHoleTriTreeData* start, int pass);
    bool cutSideFace_(const QVector3D* face, int j, int j2, const std::vector<DigHoleTriTreeData*>& patch);
    bool ownsCrossing_(const DigHoleTriTreeData& t, const QVector3D& from, const QVector3D& to, const QVector3D& hit,
                       const std::vector<DigHoleTriTreeData*>& patch) const;
    void splitCrossedTriangles_(const std::vector<DigHoleTriTreeData*>& patch);
    std::vector<OutlinePoint> chainCutSegments_(DigHoleTriTreeData& record) const;
    void splitTriangle_(DigHoleTriTreeData& record, std::vector<OutlinePoint> outline);
    bool splitAroundClosedOutline_(DigHoleTriTreeData& record, const std::vector<OutlinePoint>& outline);
    void openClosedOutline_(const DigHoleTriTreeData& record, std::vector<OutlinePoint>& outline);
    void splitAlongOpenOutline_(DigHoleTriTreeData& record, std::vector<OutlinePoint> outline);
    void addPiece_(const std::vector<QVector3D>& polygon, const QVector3D& normal, bool plug);
    void buildWall_();
    std::vector<WallSegment> wallSegments_() const;
    void takeInnerTriangles_();
    // A triangle with a corner of another on one of its edges (a cut that
    // runs along or close by a mesh edge, a hole touching a wall of the
    // cavity) is split there, whether it is new or stays, so that no edge of
    // the result ends on the side of another.
    void closeSeams_();

    DigHoleCutter& cutter_;
    const MeshTopology& topology_;
    const std::vector<DigHoleTriTreeData*>& nearby_;
};
