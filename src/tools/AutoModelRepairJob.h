#pragma once

#include <QVector3D>

#include <array>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "jobs/OneShotJob.h"
#include "jobs/OperationRecord.h"
#include "tools/AutoModelRepairHoleFill.h"
#include "tools/AutoModelRepairSlits.h"

class AutoModelRepairCrossings;
class AutoModelRepairOp;
struct EdgeRecord;
class ElementMesh;
class MeshTopology;
class Model;
class Triangulate;

// Repairs the meshes of a record's models on the worker thread: every
// closed loop of open edges gets a patch facing as the surface around it, and in every edge-connected
// piece of the mesh as it was the smaller class of triangles facing against
// the rest is reversed. Nothing else changes: near vertices are not welded,
// degenerate and duplicate triangles stay. Each model's mesh is edited under
// its lock and the edit goes onto the model's repair undo list.
class AutoModelRepairJob : public OneShotJob
{
    Q_OBJECT
public:
    AutoModelRepairJob(AutoModelRepairOp* op, const OperationRecord& record);
    ~AutoModelRepairJob() override;

    void exec() override;

    AutoModelRepairOp* op;
    OperationRecord record;
    std::unique_ptr<MeshTopology> topology;
    std::unique_ptr<Triangulate> triangulator;
    Model* currentModel = nullptr;
    // Holes patched over all the models.
    int closedHoles = 0;

protected:
    void applyOutcome() override;

private:
    void repairModel_(Model* model, float progressFrom, float progressTo);

    // Hole filling.
    void fillHoles_(ElementMesh& mesh, const std::vector<bool>& reversed);
    std::map<int, std::vector<int>> holeEdges_(const std::vector<bool>& reversed) const;
    std::vector<std::vector<int>> traceHoleLoops_(std::map<int, std::vector<int>> leaving) const;
    QVector3D besideCorner_(int from, int to) const;
    std::vector<std::array<int, 3>> bodyTriangles_() const;
    AutoModelRepairHoleFill::Patch laidBridge_(const AutoModelRepairSlits::Bridge& bridge,
                                               const AutoModelRepairCrossings& body) const;
    // Per vertex on a hole's rim, the triangles with a corner there.
    using TrianglesAt = std::unordered_map<int, std::vector<int>>;
    TrianglesAt trianglesAtRims_(const std::map<int, std::vector<int>>& leaving) const;
    std::unordered_set<int> crossedBySkin_(const std::vector<int>& loop, const TrianglesAt& trianglesAt,
                                           const AutoModelRepairCrossings& body) const;
    bool runsForward_(int triangle, int from, int to) const;

    // Orientation unification.
    struct OrientationPlan
    {
        // Per triangle: its patch, and whether it faces against the patch's
        // first triangle.
        std::vector<int> patch;
        std::vector<bool> flipped;
        // Per patch: its triangles, its piece, and whether it faces against
        // the piece's first patch.
        std::vector<std::vector<int>> patches;
        std::vector<int> piece;
        std::vector<bool> patchFlipped;
        int pieces = 0;
    };
    std::vector<bool> planReversals_() const;
    void findPatches_(OrientationPlan& plan) const;
    void joinPatches_(OrientationPlan& plan) const;
    std::vector<bool> reversalsOf_(const OrientationPlan& plan) const;
    const EdgeRecord* edgeOf_(int triangle, int side) const;
    bool closedAlong_(const OrientationPlan& plan, const EdgeRecord& edge, int patch, int from, int to) const;
    void reverseTriangles_(ElementMesh& mesh, const std::vector<bool>& reversed);
};
