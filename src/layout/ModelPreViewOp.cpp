/*
 * Starts the section preview and keeps track of which preview buffers were taken. redo creates a
 * job, connects its progress to the view and hands it to JobSequence; the sectioning happens in
 * the job. The taken flags are shared state, so both methods that touch them lock shownMutex_.
 */
#include "layout/ModelPreViewOp.h"

#include <QMutexLocker>

#include "core/DiagnosticLines.h"
#include "core/Model.h"
#include "core/ViewStatePort.h"
#include "jobs/JobSequence.h"
#include "layout/ModelPreViewJob.h"

ModelPreViewOp* ModelPreViewOp::getInstance()
{
    static ModelPreViewOp* instance = new ModelPreViewOp();
    return instance;
}

ModelPreViewOp::ModelPreViewOp() : ToolsBase(QStringLiteral("modelPreView")) {}

bool ModelPreViewOp::gatherOperation(OperationRecord&, QString, QString)
{
    return true;
}

void ModelPreViewOp::redo(OperationRecord&)
{
    auto* job = new ModelPreViewJob(this);
    ViewStatePort* view = ViewStatePort::instance();
    // With job as context object the lambda runs in the thread job belongs to, and the connection
    // ends with it.
    connect(job, &Job::doneSig, job, [job](Job*) { job->modelPreViewJobDone_Slot(job); });
    connect(job, &Job::pogressSig, view, &ViewStatePort::setProgressValue);
    connect(job, &Job::infoSig, view, &ViewStatePort::setProgressText);
    JobSequence::getInstance()->addJob(job);
}

void ModelPreViewOp::undo(OperationRecord&) {}

bool ModelPreViewOp::checkModelCut(const Model* model, int axis, float value)
{
    if (axis < 0 || axis > 2) {
        logErrorLine(97, "..\\core\\operation\\ModelPreView", "ModelPreViewOp::checkModelCut");
        return false;
    }
    // Only z carries the lift, as in hatchSection_.
    float base = model->_m_position[axis];
    if (axis == 2)
        base += model->_m_lift;
    return base + model->_m_boxMin[axis] <= value && value <= base + model->_m_boxMax[axis];
}

std::array<uint8_t, 6> ModelPreViewOp::shownSlots(const Model* model) const
{
    QMutexLocker lock(&shownMutex_);
    return shown_.value(model->_m_serial, std::array<uint8_t, 6>{});
}

void ModelPreViewOp::markShown(const Model* model, int index)
{
    if (index < 0 || index >= 6)
        return;
    QMutexLocker lock(&shownMutex_);
    // Creates a zeroed entry for a new serial, whereas shownSlots reads without inserting.
    std::array<uint8_t, 6>& taken = shown_[model->_m_serial];
    taken[size_t(index)] = 1;
}
