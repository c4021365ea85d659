#pragma once

#include <atomic>

#include "tools/ToolsBase.h"

// "detectSuspend": finds the regions of the scene's models that would begin
// in mid-air with their present supports and draws their outlines in the
// view. The type ("detect" or "complete") changes nothing. One detection at
// a time: a request while one is queued or running is refused.
class DetectSuspendOp : public ToolsBase
{
    Q_OBJECT
public:
    static DetectSuspendOp* getInstance();

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;

    // A detection job is queued or running.
    std::atomic<bool> busy{false};

private:
    DetectSuspendOp();
};
