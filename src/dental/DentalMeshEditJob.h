#pragma once

#include <vector>

#include "core/ModelSetHold.h"
#include "jobs/Job.h"
#include "jobs/OperationRecord.h"
#include "layout/LayoutTarget.h"

class DentalMeshEditOp;
class Model;

// Base of the jobs of the dental mesh edits: one run on the job worker over
// the record's targets, skipping each model that carries the edit already;
// the done slot hands the models it edited back to the operation.
class DentalMeshEditJob : public Job
{
    Q_OBJECT
public:
    DentalMeshEditJob(DentalMeshEditOp* op, const OperationRecord& record, qint64 runKey,
                      const QString& jobName);

public slots:
    void jobDone_Slot(void* dat);

protected:
    // Worker thread: the edit over every target that does not carry it yet.
    void editTargets();
    // The progress text shown while a model is edited.
    virtual QString editText() const = 0;
    // Worker thread, the model's transform baked and its lock held (the view
    // and an undo on the GUI thread read the mesh under it). True when the
    // model was changed, or is to be by writeLocked.
    virtual bool editLocked(Model* model) = 0;
    // Worker thread, after an editLocked that returned true, with the render
    // mutex and then the model's lock held: the short step that writes what
    // the render pass reads outside the model's lock, such as its placement.
    virtual void writeLocked(Model* model) { Q_UNUSED(model); }
    // Why a model was left as it was; shown once the run has ended.
    void noteSkipped(const QString& why) { notice_ = why; }

    OperationRecord record;

private:
    // The edit of one model; true when it changed the model.
    bool editModel_(Model* model);

    DentalMeshEditOp* op_;
    qint64 runKey_;
    std::vector<LayoutTarget> edited_;
    QString notice_;
    // Taken with the job on the GUI thread: a model deleted while the run
    // works on it stays allocated until the job is gone.
    ModelSetHold sceneHold_;
};
