#pragma once

#include <QVector2D>
#include <QVector3D>

#include <memory>
#include <vector>

#include "jobs/DigEmptyOp.h"
#include "jobs/OneShotJob.h"
#include "jobs/OperationRecord.h"

class Hollow;
class Model;

// Hollows the models of a record on the worker thread: the inner surface
// from the hollowing engine is added to each model's mesh (or replaces it),
// under the model's lock, with one mesh backup per change. What was pushed
// for each model goes back to the operation for its undo.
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
    QVector<DigEmptyOp::ModelEdit> edits;

protected:
    void applyOutcome() override;

private:
    void hollowModel_(Model* model, DigEmptyOp::ModelEdit& edit);
    float boundedThickness_(const Model* model) const;
    void rebuildBottom_(Model* model, const std::vector<std::vector<QVector2D>>& outlines, float cutHeight);
    void applyResult_(Model* model, DigEmptyOp::ModelEdit& edit);
    void waitForUpload_(Model* model);

    qint64 runId_;
    std::unique_ptr<Hollow> hollow_;
};
