/*
 * Runs one mesh edit over the models its record names and reports the outcome to the operation.
 * editTargets bakes each model's transform, then editModel_ calls the subclass in two locked
 * steps, editLocked and writeLocked. The models changed collect in edited_ until jobDone_Slot
 * hands them over.
 */
#include "dental/DentalMeshEditJob.h"

#include <QMutexLocker>

#include <cmath>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ViewStatePort.h"
#include "dental/DentalMeshEditOp.h"
#include "jobs/GuiThreadBake.h"

DentalMeshEditJob::DentalMeshEditJob(DentalMeshEditOp* op, const OperationRecord& r, qint64 runKey,
                                     const QString& jobName)
    : record(r), op_(op), runKey_(runKey)
{
    name = jobName;
    setObjectName(name);
    reportProgress = true;
    progress = -1.0f;
    deleteWhenRemoved = true;
}

void DentalMeshEditJob::editTargets()
{
    std::vector<LayoutTarget> targets;
    // A null record.model means every model; one that was named but is no longer live leaves the
    // list empty, so nothing is edited.
    if (Model* one = record.liveModel())
        targets.emplace_back(one);
    else if (!record.model)
        for (Model* model : ModelSet::getInstance()->models())
            targets.emplace_back(model);
    for (const LayoutTarget& target : targets) {
        Model* model = target.live();
        if (!model || !op_->backupsOf(model).isEmpty())
            continue;
        if (reportProgress)
            emit infoSig(editText());
        bakeOnGuiThread(model);
        setProgress(0.1f);
        if (editModel_(model))
            edited_.push_back(target);
        setProgress(1.0f);
    }
}

bool DentalMeshEditJob::editModel_(Model* model)
{
    {
        QMutexLocker lock(&model->_m_mutex);
        // Deleted while its transform was baked: nothing to edit any more.
        if (model->_m_deleted || !editLocked(model))
            return false;
    }
    // The render pass takes the render mutex before a model's lock.
    QMutexLocker frame(&ViewStatePort::renderMutex());
    // The scope above has released this lock; keeping it while waiting for the render mutex could
    // deadlock with the render pass.
    QMutexLocker lock(&model->_m_mutex);
    writeLocked(model);
    return true;
}

void DentalMeshEditJob::jobDone_Slot(void* dat)
{
    op_->finishRun(runKey_, std::move(edited_));
    if (reportProgress && std::abs(progress) >= 0.01f) {
        progress = 0.0f;
        emit pogressSig(0.0f);
    }
    if (reportProgress)
        emit infoSig(notice_);
    static_cast<DentalMeshEditJob*>(dat)->deleteLater();
}
