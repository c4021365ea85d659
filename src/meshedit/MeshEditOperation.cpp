#include "meshedit/MeshEditOperation.h"

#include <cmath>

#include "core/ViewStatePort.h"
#include "jobs/Job.h"
#include "jobs/JobSequence.h"
#include "meshedit/MeshEditJob.h"
#include "tools/ToolsProxy.h"
#include "view/LoadedFileListModel.h"

MeshEditOperation::MeshEditOperation(const QString& name) : ToolsBase(name)
{
    connect(ViewStatePort::instance(), &ViewStatePort::windowsSizeChangeSig, this,
            &ToolsBase::onWindowsChanged);
}

bool MeshEditOperation::isFirstRun()
{
    return ToolsProxy::getInstance()->isFirstRunInProgress();
}

qint64 MeshEditOperation::openRun(OperationRecord& record)
{
    const qint64 key = nextKey_++;
    record.params[runKeySlot] = double(key);
    runs_.insert(key, Run());
    return key;
}

void MeshEditOperation::closeRun(qint64 key, SceneEdit edit)
{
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
    if (it->undone) {
        edit.revert();
        it->undone = false;
        // Taken back already: a redo from the history puts it again.
        it->edit = std::move(edit);
        it->undone = true;
        return;
    }
    it->edit = std::move(edit);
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
    if (!it->pending)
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
