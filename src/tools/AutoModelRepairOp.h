#pragma once

#include "tools/ToolsBase.h"

// "autoModelRepair": closes the holes of the selected models' meshes and
// makes the triangles of each connected piece face one way, in one
// background job. Undo takes the patches out and turns the reversed
// triangles back.
class AutoModelRepairOp : public ToolsBase
{
    Q_OBJECT
public:
    AutoModelRepairOp();

    // Takes every visible, selected model; false when there is none.
    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    // Queues the repair from the models' current meshes; nothing when a
    // model of the record has left the scene.
    void redo(OperationRecord& record) override;
    void undo(OperationRecord& record) override;
};
