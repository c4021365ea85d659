#pragma once

#include "meshedit/MeshEditOperation.h"

// "selTris_selMissPnts": completes the last step of the area selection of
// suggested support points with the points hidden behind it: those reached
// across the support-point grid's neighbour links from the points the step
// added or removed, that project into the drawn mask. The selection is not
// part of the undo.
class SelMissPntsOp : public MeshEditOperation
{
    Q_OBJECT
public:
    static SelMissPntsOp* getInstance();

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;
    void undo(OperationRecord&) override {}

private:
    SelMissPntsOp();
};
