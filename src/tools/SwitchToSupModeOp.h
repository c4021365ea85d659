#pragma once

#include <atomic>

#include "tools/ToolsBase.h"

// "switchToSupMode": readies the models for support editing when support
// mode is entered (or a model's support data is missing), in one
// background job. Its undo step does nothing.
class SwitchToSupModeOp : public ToolsBase
{
    Q_OBJECT
public:
    SwitchToSupModeOp();

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;
    void undo(OperationRecord& record) override;

    // While its job runs.
    std::atomic<bool> busy{false};
};
