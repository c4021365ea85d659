#pragma once

#include "tools/ToolsBase.h"

// "autoScale": scales the target models as one group, by one factor, so
// that the group fills the printable volume, and centres it on the build
// area; at once, on the GUI thread. The value is a model id (-1 the view's
// current model); in the select-all state the selected models are the
// targets. The record keeps the factor, the old centre and the build-area
// offsets the run used, so that undo takes back exactly that run.
class AutoScaleOp : public ToolsBase
{
    Q_OBJECT
public:
    static constexpr op_type_t operationType = 20;
    // Gap kept between the group and each side of the build area, mm.
    static constexpr double sideGap = 8.0;

    static AutoScaleOp* getInstance();

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;
    void undo(OperationRecord& record) override;

private:
    AutoScaleOp();
};
