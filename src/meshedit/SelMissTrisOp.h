#pragma once

#include "meshedit/MeshEditOperation.h"

// "selTrisMiss": completes the last step of the view's area selection with
// the triangles hidden behind it: those connected across edges to the
// triangles the step changed, inside the step's box, with a corner that
// projects into the drawn mask. The selection is not part of the undo.
class SelMissTrisOp : public MeshEditOperation
{
    Q_OBJECT
public:
    static SelMissTrisOp* getInstance();

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;
    void undo(OperationRecord&) override {}

private:
    SelMissTrisOp();
};
