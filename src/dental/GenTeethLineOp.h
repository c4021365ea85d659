#pragma once

#include "tools/ToolsBase.h"

// "genTeethLine": finds the teeth line of each target dental arch and shows
// it as a closed overlay line (Job: GenTeethLineJob). The line is no part of
// the model, so there is nothing to undo.
class GenTeethLineOp : public ToolsBase
{
public:
    static GenTeethLineOp* getInstance();

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;
    void undo(OperationRecord& record) override;

private:
    GenTeethLineOp();
};
