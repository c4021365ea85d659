#include "layout/AutoLayoutFreeOp.h"

#include <QMutexLocker>

#include "core/ViewStatePort.h"
#include "jobs/JobSequence.h"
#include "layout/AutoLayoutFreeJob.h"
#include "tools/ToolsProxy.h"

AutoLayoutFreeOp* AutoLayoutFreeOp::getInstance()
{
    static AutoLayoutFreeOp* instance = new AutoLayoutFreeOp();
    return instance;
}

AutoLayoutFreeOp::AutoLayoutFreeOp() : ToolsBase(QStringLiteral("autoLayout")) {}

bool AutoLayoutFreeOp::gatherOperation(OperationRecord& record, QString type, QString value)
{
    if (type != QLatin1String("method"))
        return false;
    record.type = operationType;
    record.text = value;
    record.params[runKeySlot] = double(nextRunKey_++);
    methodText = value;
    return true;
}

void AutoLayoutFreeOp::redo(OperationRecord& record)
{
    const qint64 runKey = qint64(record.params[runKeySlot]);
    if (pending_.contains(runKey)) {
        // Undone and redone while its job still waits: that job carries the
        // run out, a second one would lay out twice under one key.
        undoneWhilePending_.remove(runKey);
        return;
    }
    // Runs the program makes on its own leave no record, so nothing will
    // undo them: their places are not kept.
    ToolsProxy* proxy = ToolsProxy::getInstance();
    const bool recorded = !proxy->isFirstRunInProgress() || proxy->firstRunRecords();
    auto* job = new AutoLayoutFreeJob(this, record.text, runKey, recorded);
    ViewStatePort* view = ViewStatePort::instance();
    connect(job, &Job::doneSig, job, &AutoLayoutFreeJob::saveDone_Slot);
    connect(job, &Job::pogressSig, view, &ViewStatePort::setProgressValue);
    connect(job, &Job::infoSig, view, &ViewStatePort::setProgressText);
    pending_.insert(runKey);
    JobSequence::getInstance()->addJob(job);
}

void AutoLayoutFreeOp::undo(OperationRecord& record)
{
    const qint64 runKey = qint64(record.params[runKeySlot]);
    if (pending_.contains(runKey)) {
        // The run has not moved anything yet: it is told to leave it so.
        undoneWhilePending_.insert(runKey);
        return;
    }
    const std::vector<ModelPlace> places = places_.take(runKey);
    for (const ModelPlace& place : places) {
        Model* model = place.target.live();
        if (!model)
            continue;
        QMutexLocker lock(&model->_m_mutex);
        model->_m_position = place.position;
        model->_m_rotationSteps = place.rotationSteps;
        model->rebuildRotationMatrix();
    }
    emit ViewStatePort::instance()->updateRequestSig();
}

bool AutoLayoutFreeOp::finishRun(qint64 runKey)
{
    pending_.remove(runKey);
    return !undoneWhilePending_.remove(runKey);
}

void AutoLayoutFreeOp::keepPlaces(qint64 runKey, std::vector<ModelPlace> places)
{
    places_.insert(runKey, std::move(places));
    while (places_.size() > maxKeptRuns)
        places_.erase(places_.begin());
}
