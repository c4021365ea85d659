#include "tools/SwitchToSupModeOp.h"

#include "core/SupportSetPort.h"
#include "tools/SwitchToSupModeJob.h"

SwitchToSupModeOp::SwitchToSupModeOp() : ToolsBase(QStringLiteral("switchToSupMode")) {}

bool SwitchToSupModeOp::gatherOperation(OperationRecord&, QString, QString)
{
    return true;
}

// The editor's selection is dropped here, where the editor's state lives;
// the job only touches models and the groups' parts.
void SwitchToSupModeOp::redo(OperationRecord&)
{
    SupportSetPort::instance()->clearEditSelection();
    (new SwitchToSupModeJob(this))->start();
}

void SwitchToSupModeOp::undo(OperationRecord&) {}
