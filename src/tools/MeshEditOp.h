#pragma once

#include "tools/ToolsBase.h"

// One brush step of the mesh-edit mode, handed to the mesh-edit job.
// Registered as "MeshEdit". Kind 27; params 0..2 the hovered point relative
// to the model's origin, params[3] the brush radius (negated for undo),
// params[4] the signed brush height, extraValue.integer the hovered triangle.
class MeshEditOp : public ToolsBase
{
    Q_OBJECT
public:
    MeshEditOp();

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;
    void undo(OperationRecord& record) override;
};
