#include "tools/UpdateRaftShapeOp.h"

#include "core/SupportSetPort.h"
#include "tools/UpdateRaftShapeJob.h"

UpdateRaftShapeOp::UpdateRaftShapeOp() : ToolsBase(QStringLiteral("updateRaftShape")) {}

bool UpdateRaftShapeOp::gatherOperation(OperationRecord&, QString, QString)
{
    return true;
}

// The editor's own state is settled here, on the GUI thread; the job only
// touches the groups' parts, under their locks.
void UpdateRaftShapeOp::redo(OperationRecord&)
{
    SupportSetPort* editor = SupportSetPort::instance();
    editor->flushPendingRemovals();
    editor->clearUndoRedoList();
    (new UpdateRaftShapeJob())->start();
}

void UpdateRaftShapeOp::undo(OperationRecord&) {}
