#pragma once

#include <QHash>
#include <QSet>

#include <vector>

#include "layout/LayoutTarget.h"
#include "tools/ToolsBase.h"

// "addBridgeLabel": the type is the label's height above the model's lowest
// point (mm), the value its text (Job: AddBridgeLabelJob). The target is the
// current model, or every model in the select-all state; with neither there
// is nothing to run. Undo takes the label off exactly the models the run
// labelled.
class AddBridgeLabelOp : public ToolsBase
{
public:
    static constexpr op_type_t operationType = 28;

    static AddBridgeLabelOp* getInstance();

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;
    void undo(OperationRecord& record) override;

    // GUI thread, from the job's done slot.
    void finishRun(qint64 runKey, std::vector<LayoutTarget> labelled);

private:
    AddBridgeLabelOp();
    void restore_(const std::vector<LayoutTarget>& labelled) const;

    qint64 nextRunKey_ = 1;
    QHash<qint64, std::vector<LayoutTarget>> labelled_;
    QSet<qint64> pending_;
    QSet<qint64> undoneWhilePending_;
};
