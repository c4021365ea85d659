#pragma once

#include <QHash>
#include <QSet>

#include <vector>

#include "layout/LayoutTarget.h"
#include "tools/ToolsBase.h"

// "toothStuffFull": closes the target models at their flat bottoms (Job:
// StuffFullJob). The target is the current model, or every model in the
// select-all state; with neither there is nothing to run. Undo takes the
// fill back from exactly the models the run filled.
class StuffFullOp : public ToolsBase
{
public:
    static constexpr op_type_t operationType = 29;

    static StuffFullOp* getInstance();

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;
    void undo(OperationRecord& record) override;

    // GUI thread, from the job's done slot: the models the run filled.
    void finishRun(qint64 runKey, std::vector<LayoutTarget> filled);

private:
    StuffFullOp();
    void restore_(const std::vector<LayoutTarget>& filled) const;

    qint64 nextRunKey_ = 1;
    QHash<qint64, std::vector<LayoutTarget>> filled_;
    QSet<qint64> pending_;
    QSet<qint64> undoneWhilePending_;
};
