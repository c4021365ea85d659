#include "dental/StuffFullOp.h"

#include <QMutexLocker>

#include "core/Model.h"
#include "core/ViewStatePort.h"
#include "dental/StuffFullJob.h"
#include "jobs/JobSequence.h"
#include "tools/OperationHelpers.h"
#include "view/LoadedFileListModel.h"

namespace {

constexpr int runKeySlot = 0;

} // namespace

StuffFullOp* StuffFullOp::getInstance()
{
    static StuffFullOp* instance = new StuffFullOp();
    return instance;
}

StuffFullOp::StuffFullOp() : ToolsBase(QStringLiteral("toothStuffFull")) {}

bool StuffFullOp::gatherOperation(OperationRecord& record, QString, QString)
{
    record.type = operationType;
    const bool all = LoadedFileListModel::getInstance()->bSelectAll;
    record.model = all ? nullptr : ViewStatePort::instance()->currentModel;
    // Without select-all and without a current model nothing is meant.
    if (!all && !record.model)
        return false;
    record.params[runKeySlot] = double(nextRunKey_++);
    return true;
}

void StuffFullOp::redo(OperationRecord& record)
{
    const qint64 runKey = qint64(record.params[runKeySlot]);
    auto* job = new StuffFullJob(this, record, runKey);
    ViewStatePort* view = ViewStatePort::instance();
    connect(job, &Job::doneSig, job, [job](Job*) { job->jobDone_Slot(job); });
    connect(job, &Job::pogressSig, view, &ViewStatePort::setProgressValue);
    connect(job, &Job::infoSig, view, &ViewStatePort::setProgressText);
    pending_.insert(runKey);
    JobSequence::getInstance()->addJob(job);
    refreshViewAfterTransform();
}

void StuffFullOp::undo(OperationRecord& record)
{
    const qint64 runKey = qint64(record.params[runKeySlot]);
    if (pending_.contains(runKey)) {
        // The run has not filled anything yet; its models are restored as
        // soon as it ends.
        undoneWhilePending_.insert(runKey);
        return;
    }
    restore_(filled_.take(runKey));
    refreshViewAfterTransform();
}

void StuffFullOp::finishRun(qint64 runKey, std::vector<LayoutTarget> filled)
{
    pending_.remove(runKey);
    if (undoneWhilePending_.remove(runKey)) {
        restore_(filled);
        refreshViewAfterTransform();
        return;
    }
    filled_.insert(runKey, std::move(filled));
}

void StuffFullOp::restore_(const std::vector<LayoutTarget>& filled) const
{
    for (const LayoutTarget& target : filled) {
        Model* model = target.live();
        if (!model)
            continue;
        QMutexLocker lock(&model->_m_mutex);
        if (model->_m_mesh.restoreFromSimpleVertex(&model->_m_stuffFullBackups)) {
            model->setBufferDirty(true);
            model->resetSlicePreprocess(true);
        }
    }
}
