/*
 * Starts a background turn of the current model and takes it back on undo. The step key made while
 * gathering links the two: the job saves the mesh and position under it before turning, and undo
 * restores from it.
 */
#include "autosupport/AutoOrientOp.h"

#include "autosupport/AutoOrientJob.h"
#include "core/DebugLineList.h"
#include "core/ViewStatePort.h"
#include "tools/OperationHelpers.h"

AutoOrientOp::AutoOrientOp() : ToolsBase(QStringLiteral("autoOrient")) {}

AutoOrientOp* AutoOrientOp::getInstance()
{
    static AutoOrientOp* op = new AutoOrientOp();
    return op;
}

bool AutoOrientOp::gatherOperation(OperationRecord& record, QString, QString)
{
    record.type = recordKind;
    record.params[0] = placements.newStepKey();
    // The support question names the model that is turned.
    if (Model* current = ViewStatePort::instance()->currentModel)
        record.models.append(current);
    return true;
}

void AutoOrientOp::redo(OperationRecord& record)
{
    // True ends this redo before any job is created.
    if (ToolsBase::confirmSupportRemoval(this, record, true))
        return;
    auto* job = new AutoOrientJob(this, int(record.params[0]));
    job->start();
}

void AutoOrientOp::undo(OperationRecord& record)
{
    // When nothing is restored, the drawn outlines stay as they are.
    if (!placements.restore(int(record.params[0])))
        return;
    // The suspended outlines drawn after the turn describe the turned pose.
    DebugLineList::getInstance()->clear();
    refreshViewAfterTransform();
}
