/*
 * Runs the tooth fill on the target models: exec() hands over to the inherited editTargets(),
 * while editLocked() takes one model through the ordered steps of the filler.
 */
#include "dental/StuffFullJob.h"

#include "dental/StuffFullOp.h"
#include "dental/ToothStuffFull.h"

StuffFullJob::StuffFullJob(StuffFullOp* op, const OperationRecord& r, qint64 runKey)
    : DentalMeshEditJob(op, r, runKey, QStringLiteral("stuffFullJob")), filler(new ToothStuffFull())
{
}

// Defined here because unique_ptr needs the complete ToothStuffFull to delete it.
StuffFullJob::~StuffFullJob() = default;

void StuffFullJob::exec()
{
    fillModels_();
}

void StuffFullJob::fillModels_()
{
    editTargets();
}

QString StuffFullJob::editText() const
{
    return tr("Stuff Full ...");
}

bool StuffFullJob::editLocked(Model* model)
{
    // One filler serves all models of the run, so it is pointed at the current one first.
    filler->setModel(model);
    setProgress(0.2f);
    filler->reset();
    setProgress(0.3f);
    filler->buildTopology();
    setProgress(0.5f);
    filler->countBottomFaceEdges();
    setProgress(0.6f);
    filler->markRimLoop();
    setProgress(0.7f);
    filler->labelRegions();
    setProgress(0.8f);
    filler->triangulateRimCap();
    setProgress(0.9f);
    return filler->applyToModel();
}
