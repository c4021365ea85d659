#include "meshedit/MeshEditOperation.h"

#include <cmath>

#include "core/ViewStatePort.h"
#include "jobs/Job.h"
#include "jobs/JobSequence.h"
#include "meshedit/MeshEditJob.h"
#include "scene/AreaSelectData.h"
#include "scene/LoadedFileListModel.h"
#include "tools/OperationHelpers.h"
#include "tools/ToolsProxy.h"

MeshEditOperation::MeshEditOperation(const QString& name) : ToolsBase(name)
{
    connect(ViewStatePort::instance(), &ViewStatePort::windowsSizeChangeSig, this,
            &ToolsBase::onWindowsChanged);
}

AreaSelectData* MeshEditOperation::selectionOfNewRun(OperationRecord& record)
{
    if (!isFirstRun()) {
        replayRun(record);
        return nullptr;
    }
    AreaSelectData* selection = AreaSelectData::getInstance();
    if (!isLiveModel(record.model) || selection->currentModel != record.model)
        return nullptr;
    selection->updateFaceMask(false);
    return selection;
}

bool MeshEditOperation::isFirstRun()
{
    return ToolsProxy::getInstance()->isFirstRunInProgress();
}

qint64 MeshEditOperation::openRun(OperationRecord& record)
{
    const qint64 key = nextKey_++;
    record.params[runKeySlot] = double(key);
    Run run;
    // A request without a record (the program's own) is never undone.
    run.forgotten = isFirstRun() && !ToolsProxy::getInstance()->firstRunRecords();
    runs_.insert(key, run);
    return key;
}

void MeshEditOperation::closeRun(qint64 key, SceneEdit edit)
{
    // Models let go while jobs ran go now, when the queue may be idle.
    SceneEdit::freeParked({});
    auto it = runs_.find(key);
    if (it == runs_.end())
        return;
    it->pending = false;
    if (edit.empty()) {
        // Nothing to take back: undo passes over this step to the edit before it.
        ToolsProxy::getInstance()->invalidateRecords(this, runKeySlot, double(key));
        runs_.erase(it);
        return;
    }
    if (it->undone)
        edit.revert();
    // Taken back already: a redo from the history puts it again.
    it->edit = std::move(edit);
    if (it->forgotten)
        letGo_(it);
}

// The run knows its side itself, also while its job is pending.
void MeshEditOperation::forgetRecord(const OperationRecord& record, bool /*undone*/)
{
    auto it = runs_.find(qint64(record.params[runKeySlot]));
    if (it == runs_.end())
        return;
    it->forgotten = true;
    if (!it->pending)
        letGo_(it);
}

void MeshEditOperation::letGo_(QHash<qint64, Run>::iterator run)
{
    // The models the run keeps outside the scene never come back.
    SceneEdit::freeParked(run->edit.parkedOn(run->undone));
    runs_.erase(run);
}

bool MeshEditOperation::hasPendingRuns() const
{
    for (const Run& run : runs_)
        if (run.pending)
            return true;
    return false;
}

void MeshEditOperation::undo(OperationRecord& record)
{
    auto it = runs_.find(qint64(record.params[runKeySlot]));
    if (it == runs_.end() || it->undone)
        return;
    it->undone = true;
    if (it->pending)
        return;
    // What the user has before this undo is what a redo gives back: the
    // run's result as the follow-ups after it (the plate's layout) left it.
    it->edit.retakeResults();
    it->edit.revert();
}

void MeshEditOperation::replayRun(const OperationRecord& record)
{
    auto it = runs_.find(qint64(record.params[runKeySlot]));
    if (it == runs_.end() || !it->undone)
        return;
    it->undone = false;
    if (!it->pending)
        it->edit.reapply();
}

void MeshEditOperation::queueJob(Job* job)
{
    ViewStatePort* view = ViewStatePort::instance();
    auto* meshJob = static_cast<MeshEditJob*>(job);
    connect(job, &Job::doneSig, meshJob, &MeshEditJob::done_Slot);
    connect(job, &Job::pogressSig, view, &ViewStatePort::setProgressValue);
    connect(job, &Job::infoSig, view, &ViewStatePort::setProgressText);
    JobSequence::getInstance()->addJob(job);
}

void MeshEditOperation::finishJob(Job* job, bool refreshModelList, bool layoutFollowUp)
{
    const bool failed = !job->errorText.isEmpty();
    if (failed) {
        job->setProgress(1.0f);
        emit job->infoSig(job->errorText);
    } else {
        emit job->pogressSig(0.0f);
        emit job->infoSig(QString());
    }
    if (refreshModelList)
        emit LoadedFileListModel::getInstance()->requestSyncWithModelSet();
    if (layoutFollowUp && !failed)
        ToolsProxy::getInstance()->doOperation(QStringLiteral("autoLayout"), QStringLiteral("method"),
                                               QStringLiteral("Default"), false);
}
