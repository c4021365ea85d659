#pragma once

#include <QVector2D>
#include <QVector3D>
#include <QVector>

#include <memory>
#include <vector>

#include "autosupport/PlacementUndoStore.h"
#include "core/Box3f.h"
#include "tools/ToolsBase.h"

class ConvexHull2D;
class Model;
class QuadTreeBase;

// "autoAvoid": the collision check of the models on the plate, and the
// avoidance that pushes colliding models apart along outward directions from
// the check's convex-hull layers. Models are kept by serial between the check
// and the avoidance, so a scene that changed in between is never indexed
// past its end. Undo puts the moved models back where they stood.
class AutoAvoidOp : public ToolsBase
{
    Q_OBJECT
public:
    static AutoAvoidOp* getInstance();
    ~AutoAvoidOp() override;

    // Whether any two of the models intersect; also rebuilds the layers and
    // directions the avoidance uses. False for fewer than two models.
    bool run(const std::vector<Model*>& models);

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;
    void undo(OperationRecord& record) override;

    bool buildHullLayers(const std::vector<Model*>& models);
    bool detectCollisions(const std::vector<Model*>& models);
    void avoid(const std::vector<Model*>& models);

    // Whether an edge of either model crosses a face of the other, with
    // `second` moved by offset.
    bool pairCollides(Model* first, Model* second, const QVector3D& offset);

    static Box3f worldBox(const Model* model);

    // Space left between two models pushed apart.
    static constexpr float clearance = 2.0f;
    static constexpr int bisectionSteps = 5;

    // By index of the last check's model list.
    std::vector<QVector2D> positions;
    std::vector<QVector2D> directions;
    // The models' serials: ids are reused when models leave the scene.
    std::vector<quint64> modelSerials;
    // Layer 0 is the outermost hull.
    std::vector<std::vector<int>> layers;

private:
    AutoAvoidOp();

    struct TriangleTree;
    std::unique_ptr<TriangleTree> buildTree_(Model* model, const Box3f& box) const;
    bool edgesCross_(const TriangleTree& tree, const Box3f& treeBox, Model* other, const QVector3D& offset) const;
    template <typename Visit>
    void forEachPair_(Visit visit) const;
    void directionsOfLayer_(const std::vector<int>& layer);
    void spreadCoincident_();
    // Says on the progress line what the avoidance did.
    static void reportOutcome_(bool colliding, int moved);

    std::unique_ptr<ConvexHull2D> hull;
    PlacementUndoStore placements;
};
