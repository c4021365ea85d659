/*
 * Starts a new job on each redo, with busy raised first so that the job's own clearing comes last.
 */
#include "tools/AutoSupplementOp.h"

#include "tools/AutoSupplementJob.h"

AutoSupplementOp::AutoSupplementOp() : ToolsBase(QStringLiteral("autoSupplement")) {}

bool AutoSupplementOp::gatherOperation(OperationRecord&, QString, QString)
{
    return true;
}

void AutoSupplementOp::redo(OperationRecord&)
{
    busy = true;
    (new AutoSupplementJob(this))->start();
}

void AutoSupplementOp::undo(OperationRecord&) {}
