#include "meshedit/ModelRepairJob.h"

#include "core/Model.h"
#include "geometry/ModelStruct.h"
#include "meshedit/ModelRepairOp.h"
#include "meshedit/ModelRepairStructure.h"
#include "jobs/GuiThreadBake.h"
#include "tools/OperationHelpers.h"

ModelRepairJob::ModelRepairJob(ModelRepairOp* operation, const OperationRecord& rec)
    : MeshEditJob(operation, rec, QStringLiteral("modelRepairJob"))
{
    // Read now: a later request replaces the operation's fields.
    model_ = operation->model;
    autoRepairMode_ = operation->autoRepairMode;
    layoutFollowUp = true;
}

ModelRepairJob::~ModelRepairJob() = default;

void ModelRepairJob::exec()
{
    if (autoRepairMode_ || !isLiveModel(model_))
        return;
    emit infoSig(tr("Detecting ..."));
    // The check reads the mesh as placed; the window reads the model while
    // the bake rewrites it, so the bake is the GUI thread's.
    bakeOnGuiThread(model_);
    if (!isLiveModel(model_))
        return;
    setProgress(0.1f);
    setProgress(0.2f);
    structure_ = ModelRepairStructure::of(model_);
    setProgress(0.5f);
    structure_->labelComponents();
    setProgress(0.7f);
    findings_.inspect(*structure_);
    setProgress(0.9f);
    checked_ = true;
    setProgress(1.0f);
}

void ModelRepairJob::finish(SceneEdit&)
{
    auto* repair = static_cast<ModelRepairOp*>(op.data());
    if (!repair || !checked_ || !isLiveModel(model_))
        return;
    repair->adoptFindings(model_, std::move(structure_), std::move(findings_));
}
