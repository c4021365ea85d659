#pragma once

#include "tools/ToolsBase.h"

// "updateRaftShape": rebuilds the rafts of the selected models after the
// raft shape changed, in one background job. Its undo step does nothing.
class UpdateRaftShapeOp : public ToolsBase
{
    Q_OBJECT
public:
    UpdateRaftShapeOp();

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;
    void undo(OperationRecord& record) override;
};
