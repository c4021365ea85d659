#pragma once

#include "meshedit/MeshEditOperation.h"

// "selTrisTess": refines the triangles of the view's area selection to an
// edge length (the type text); the neighbours of the selection are fanned so
// the surface stays closed. A length of 0 or less is refused.
class SelTrisTessOp : public MeshEditOperation
{
    Q_OBJECT
public:
    static SelTrisTessOp* getInstance();

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;

    float edgeLength = 1.0f;

private:
    SelTrisTessOp();
};
