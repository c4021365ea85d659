#pragma once

#include "tools/ToolsBase.h"

// "reverseNormal": flips the winding of every triangle of the selected
// models at once, on the GUI thread. Undo flips the same models again.
class ReverseNormalOp : public ToolsBase
{
    Q_OBJECT
public:
    static constexpr op_type_t operationType = 32;

    static ReverseNormalOp* getInstance();

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;
    void undo(OperationRecord& record) override;

private:
    ReverseNormalOp();
    static void reverseLiveModels_(const OperationRecord& record);
};
