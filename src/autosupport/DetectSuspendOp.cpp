#include "autosupport/DetectSuspendOp.h"

#include "autosupport/DetectSuspendJob.h"
#include "ui/SuspendDetectModel.h"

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
    // The user's choice in the suspended-area list, taken here on the GUI
    // thread that owns the list; outside support mode the list is empty and
    // every model is examined.
    const SuspendDetectModel* chosen = SuspendDetectModel::getInstance();
    job->narrowedToNames = chosen->rowCount() > 0;
    job->examinedNames = chosen->getEnabledNames();
    job->start();
}
