#pragma once

#include <atomic>

#include "tools/ToolsBase.h"

// "autoSupplement": completes the supports of the selected models where
// support is still missing, keeping the existing ones, in one background
// job; the models are laid out again afterwards. Its undo step does nothing.
class AutoSupplementOp : public ToolsBase
{
    Q_OBJECT
public:
    AutoSupplementOp();

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;
    void undo(OperationRecord& record) override;

    // From redo until its job is done; the support editor ignores the mouse
    // meanwhile.
    std::atomic<bool> busy{false};
};
