/*
 * Queues a mesh edit as a job and ties its undo to the run key kept in the record. gatherTarget
 * assigns the key, redo puts it in pending_, and finishRun takes it out and files the edited
 * models in edited_ for a later undo. An undo during the wait is only noted in
 * undoneWhilePending_, and finishRun then restores the models itself. No lock guards these
 * containers, so the calls must stay on one thread.
 */
#include "dental/DentalMeshEditOp.h"

#include <QMutexLocker>

#include "core/Model.h"
#include "core/ViewStatePort.h"
#include "dental/DentalMeshEditJob.h"
#include "jobs/JobSequence.h"
#include "scene/LoadedFileListModel.h"
#include "tools/OperationHelpers.h"

DentalMeshEditOp::DentalMeshEditOp(const QString& name, BackupList Model::*backups)
    : ToolsBase(name), backups_(backups)
{
}

const DentalMeshEditOp::BackupList& DentalMeshEditOp::backupsOf(const Model* model) const
{
    return model->*backups_;
}

bool DentalMeshEditOp::gatherTarget(OperationRecord& record)
{
    const bool all = LoadedFileListModel::getInstance()->bSelectAll;
    record.model = all ? nullptr : ViewStatePort::instance()->currentModel;
    // Without select-all and without a current model nothing is meant.
    if (!all && !record.model)
        return false;
    // The slot holds a double, which represents whole numbers exactly up to 2^53, so the key
    // survives the cast back in redo and undo.
    record.params[runKeySlot] = double(nextRunKey_++);
    return true;
}

void DentalMeshEditOp::redo(OperationRecord& record)
{
    const qint64 runKey = qint64(record.params[runKeySlot]);
    if (pending_.contains(runKey)) {
        // Undone and redone while its job still waits: that job carries the
        // edit out; a second job would edit twice under one key.
        undoneWhilePending_.remove(runKey);
        return;
    }
    DentalMeshEditJob* job = makeJob(record, runKey);
    ViewStatePort* view = ViewStatePort::instance();
    // With the job as context object, the lambda runs in the thread the job lives in, even when a
    // worker emits the signal.
    connect(job, &Job::doneSig, job, [job](Job*) { job->jobDone_Slot(job); });
    connect(job, &Job::pogressSig, view, &ViewStatePort::setProgressValue);
    connect(job, &Job::infoSig, view, &ViewStatePort::setProgressText);
    pending_.insert(runKey);
    JobSequence::getInstance()->addJob(job);
    refreshViewAfterTransform();
}

void DentalMeshEditOp::undo(OperationRecord& record)
{
    const qint64 runKey = qint64(record.params[runKeySlot]);
    if (pending_.contains(runKey)) {
        // The run has not edited anything yet; its models are restored as
        // soon as it ends.
        undoneWhilePending_.insert(runKey);
        return;
    }
    // take also removes the entry, so a second undo of the same run gets an empty list and
    // restores nothing.
    restore_(edited_.take(runKey));
    refreshViewAfterTransform();
}

void DentalMeshEditOp::finishRun(qint64 runKey, std::vector<LayoutTarget> edited)
{
    pending_.remove(runKey);
    if (undoneWhilePending_.remove(runKey)) {
        restore_(edited);
        refreshViewAfterTransform();
        return;
    }
    edited_.insert(runKey, std::move(edited));
}

void DentalMeshEditOp::restore_(const std::vector<LayoutTarget>& edited) const
{
    for (const LayoutTarget& target : edited) {
        Model* model = target.live();
        if (!model)
            continue;
        QMutexLocker lock(&model->_m_mutex);
        if (model->_m_mesh.restoreFromSimpleVertex(&(model->*backups_))) {
            model->setBufferDirty(true);
            model->resetSlicePreprocess(true);
        }
    }
}
