#pragma once

#include "autosupport/PlacementUndoStore.h"
#include "tools/ToolsBase.h"

// "autoOrient": stands the view's current model on end along the diagonal of
// its box that its vertices hug most, wider end down, in a background job;
// the plate is laid out again and the suspended regions are shown afterwards.
// Undo puts the model's mesh and position back as they were before the turn.
class AutoOrientOp : public ToolsBase
{
    Q_OBJECT
public:
    static AutoOrientOp* getInstance();

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;
    void undo(OperationRecord& record) override;

    // The kind every gathered record carries.
    static constexpr op_type_t recordKind = 19;

    PlacementUndoStore placements;

private:
    AutoOrientOp();
};
