#include "dental/AddBridgeLabelOp.h"

#include <QMutexLocker>

#include <cmath>

#include "core/Model.h"
#include "core/ViewStatePort.h"
#include "dental/AddBridgeLabelJob.h"
#include "jobs/JobSequence.h"
#include "tools/OperationHelpers.h"
#include "view/LoadedFileListModel.h"

namespace {

constexpr int runKeySlot = 0;
constexpr int heightSlot = 1;

} // namespace

AddBridgeLabelOp* AddBridgeLabelOp::getInstance()
{
    static AddBridgeLabelOp* instance = new AddBridgeLabelOp();
    return instance;
}

AddBridgeLabelOp::AddBridgeLabelOp() : ToolsBase(QStringLiteral("addBridgeLabel")) {}

bool AddBridgeLabelOp::gatherOperation(OperationRecord& record, QString type, QString value)
{
    record.type = operationType;
    record.text = value;
    bool ok = false;
    const float height = type.toFloat(&ok);
    record.params[heightSlot] = ok && std::isfinite(height) ? double(height) : 0.0;
    const bool all = LoadedFileListModel::getInstance()->bSelectAll;
    record.model = all ? nullptr : ViewStatePort::instance()->currentModel;
    // Without select-all and without a current model nothing is meant.
    if (!all && !record.model)
        return false;
    record.params[runKeySlot] = double(nextRunKey_++);
    return true;
}

void AddBridgeLabelOp::redo(OperationRecord& record)
{
    const qint64 runKey = qint64(record.params[runKeySlot]);
    auto* job = new AddBridgeLabelJob(this, record, runKey);
    ViewStatePort* view = ViewStatePort::instance();
    connect(job, &Job::doneSig, job, [job](Job*) { job->jobDone_Slot(job); });
    connect(job, &Job::pogressSig, view, &ViewStatePort::setProgressValue);
    connect(job, &Job::infoSig, view, &ViewStatePort::setProgressText);
    pending_.insert(runKey);
    JobSequence::getInstance()->addJob(job);
    refreshViewAfterTransform();
}

void AddBridgeLabelOp::undo(OperationRecord& record)
{
    const qint64 runKey = qint64(record.params[runKeySlot]);
    if (pending_.contains(runKey)) {
        // The run has not labelled anything yet; its models are restored as
        // soon as it ends.
        undoneWhilePending_.insert(runKey);
        return;
    }
    restore_(labelled_.take(runKey));
    refreshViewAfterTransform();
}

void AddBridgeLabelOp::finishRun(qint64 runKey, std::vector<LayoutTarget> labelled)
{
    pending_.remove(runKey);
    if (undoneWhilePending_.remove(runKey)) {
        restore_(labelled);
        refreshViewAfterTransform();
        return;
    }
    labelled_.insert(runKey, std::move(labelled));
}

void AddBridgeLabelOp::restore_(const std::vector<LayoutTarget>& labelled) const
{
    for (const LayoutTarget& target : labelled) {
        Model* model = target.live();
        if (!model)
            continue;
        QMutexLocker lock(&model->_m_mutex);
        if (model->_m_mesh.restoreFromSimpleVertex(&model->_m_bridgeLabelBackups)) {
            model->setBufferDirty(true);
            model->resetSlicePreprocess(true);
        }
    }
}
