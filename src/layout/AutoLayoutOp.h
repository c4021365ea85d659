#pragma once

#include <QStringList>

#include "tools/ToolsBase.h"

// "autoLayout_pro": lays out the selected models around the models already
// standing on the plate with the hull-packing layout, in one background
// job. The value is "box mode,alignment": box mode not 0 packs bounding
// rectangles turned by quarter turns only; alignment 0 centres the packed
// models, 1 sets them against the back edge, 2 against the left edge, any
// other value centres them. Nothing to undo.
class AutoLayoutOp : public ToolsBase
{
    Q_OBJECT
public:
    static constexpr op_type_t operationType = 18;

    static AutoLayoutOp* getInstance();

    // Accepts only the type "params" with at least two comma-separated
    // fields; a field that is no number counts as 0.
    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;
    void undo(OperationRecord& record) override;

    // The last accepted value, split at commas.
    QStringList params;

private:
    AutoLayoutOp();
};
