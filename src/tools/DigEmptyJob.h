#pragma once

#include <QQuaternion>
#include <QVector2D>
#include <QVector3D>

#include <memory>
#include <vector>

#include "core/ModelSetHold.h"
#include "tools/DigEmptyOp.h"
#include "jobs/OneShotJob.h"
#include "jobs/OperationRecord.h"
#include "slicer/InfillTriangle.h"
#include "slicer/ShellSection.h"

class ElementMesh;
class Hollow;
class HollowCellGrid;
class Model;

// Hollows the models of a record on the worker thread: the inner surface
// from the hollowing engine is added to each model's mesh (or replaces it),
// under the model's lock, with one mesh backup per change. What was pushed
// for each model goes back to the operation for its undo. With infill the
// model is voxelized as well (plane sections across z and y mark the cells
// the surface crosses, the outside is flooded, a wall band is grown inward)
// and the open interior receives a lattice or a tiled cell model. The
// window reads a model's placement without its lock, so the pending turn
// and scale are baked on the GUI thread before the run, and the new surface
// is centred and set on the plate there when the outcome is applied.
class DigEmptyJob : public OneShotJob
{
    Q_OBJECT
public:
    DigEmptyJob(DigEmptyOp* op, const OperationRecord& record, qint64 runId);
    ~DigEmptyJob() override;

    void exec() override;

    // Longest wait for the view to take a model's pending upload.
    static constexpr int uploadWaitMs = 3000;
    // Grid cells a run may need at most; thicker walls keep it below.
    static constexpr double maxCells = 3e7;

    DigEmptyOp* op;
    OperationRecord record;
    int side = DigEmptyOp::inner;
    float thickness = 0.0f;
    float precision = 0.5f;
    bool twoFieldForm = false;
    int infillKind = -1;
    float fillDensity = 0.0f;
    // The tiled kinds' cell model, owned by the operation; may be empty.
    Model* infillCellModel = nullptr;
    QVector<DigEmptyOp::ModelEdit> edits;

    static constexpr int cellsPerWall = 2;
    static constexpr double samplingFactor = 0.33;
    // Lattice beams run along the model's (1, 1, 1) diagonal and across it,
    // so that no beam is horizontal in the printed part.
    const QQuaternion latticeRotation;
    const QQuaternion inverseRotation;

    // Cells of the last model's voxel picture and its kept wall front.
    const HollowCellGrid* cellGrid() const { return grid_.get(); }
    const std::vector<int>& wallFront() const { return wallFront_; }

protected:
    void applyOutcome() override;

private:
    void hollowModel_(Model* model, DigEmptyOp::ModelEdit& edit);
    float boundedThickness_(const Model* model) const;
    void takeBackBottomCut_(Model* model, DigEmptyOp::ModelEdit& edit);
    void rebuildBottom_(Model* model, const std::vector<std::vector<QVector2D>>& outlines, float cutHeight);
    void applyResult_(Model* model, DigEmptyOp::ModelEdit& edit);
    void settleHollowedModels_();
    void addInfill_(ElementMesh& mesh) const;
    void waitForUpload_(Model* model);

    // Voxelization and infill; false when the grid is too small or the
    // run was cancelled.
    bool buildInfill_(Model* model);
    void copyWorkingMesh_(Model* model, ElementMesh& work, QVector3D& lo, QVector3D& hi) const;
    void sweepZ_(ElementMesh& work, const QVector3D& lo, const QVector3D& hi);
    void sweepY_(ElementMesh& work, const QVector3D& lo, const QVector3D& hi);
    void sweep_(ElementMesh& work, ShellSection::Plane plane, float low, float high, const Box2f& window,
                float firstProgress, float secondProgress);
    void markPolylines_(const std::vector<ShellSection::Polyline>& lines, ShellSection::Plane plane, float position);
    bool fillInterior_(Model* model);

    // Made with the job on the GUI thread: a model the user deletes while
    // the run works on it stays allocated until the job is gone.
    ModelSetHold sceneHold_;
    qint64 runId_;
    std::unique_ptr<Hollow> hollow_;
    std::unique_ptr<HollowCellGrid> grid_;
    std::vector<int> wallFront_;
    std::vector<InfillTriangle> infill_;
    // The current model's wall: the one asked for, raised on a large model
    // only, so that a model after it gets the one asked for again.
    float wall_ = 0.0f;
    float samplingStep_ = 0.0f;
    // Some model of the run got its hollow shell.
    bool hollowedAny_ = false;
};
