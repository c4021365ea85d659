#pragma once

#include "tools/ToolsBase.h"

// An operation that accepts every request and counts its steps; it merges
// with its previous record only when told to.
class ProbeOp : public ToolsBase
{
    Q_OBJECT
public:
    explicit ProbeOp(const QString& name);

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;
    void undo(OperationRecord& record) override;
    bool mergeWithPrevious(OperationRecord& newRecord, OperationRecord& previous) override;
    void handleMouseEvent(QMouseEvent*) override { ++mouseEvents; }

    int redos = 0;
    int undos = 0;
    int mouseEvents = 0;
    bool merges = false;
};
