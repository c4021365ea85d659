#pragma once

#include "tools/ToolsBase.h"

// "realTimeSupPnts": determines the support points of the target models
// again, in one background job. Its undo step does nothing.
class RealTimeSupPntsOp : public ToolsBase
{
    Q_OBJECT
public:
    RealTimeSupPntsOp();

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;
    void undo(OperationRecord& record) override;
};
