#pragma once

#include "meshedit/MeshEditOperation.h"

// "selTrisDigOut": cuts every edge-connected patch of the view's area
// selection out of its model into a new closed model, leaving a pocket of a
// given depth. The type text is "depth,keepOriginalModel,keepPosition"; a
// text of fewer fields or a depth of 0 or less is refused.
class SelTrisDigOutOp : public MeshEditOperation
{
    Q_OBJECT
public:
    static SelTrisDigOutOp* getInstance();

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;

    float depth = 1.0f;
    // Read with the request; the cut always leaves placing the new models to
    // the plate layout that follows.
    bool keepOriginalModel = false;
    bool keepPosition = false;

private:
    SelTrisDigOutOp();
};
