#include "autosupport/DetectSuspendOp.h"

#include "autosupport/DetectSuspendJob.h"

DetectSuspendOp::DetectSuspendOp() : ToolsBase(QStringLiteral("detectSuspend")) {}

DetectSuspendOp* DetectSuspendOp::getInstance()
{
    static DetectSuspendOp* op = new DetectSuspendOp();
    return op;
}

bool DetectSuspendOp::gatherOperation(OperationRecord&, QString, QString)
{
    // Two detections would draw into the same lines and share the
    // determinations of the models.
    return !busy;
}

void DetectSuspendOp::redo(OperationRecord&)
{
    if (busy.exchange(true))
        return;
    auto* job = new DetectSuspendJob(this);
    job->start();
}
