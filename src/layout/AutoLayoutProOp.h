#pragma once

#include "core/Box2f.h"
#include "tools/ToolsBase.h"

// "autoLayoutPro": packs every visible model of the scene into one cluster
// with the node-packing layout, in one background job. The value is
// "rectangles,anchor": rectangles not 0 packs bounding rectangles; anchor 0
// centres the cluster, 1 sets it against the front edge, anything else
// against the left edge. Nothing to undo.
class AutoLayoutProOp : public ToolsBase
{
    Q_OBJECT
public:
    static AutoLayoutProOp* getInstance();

    // Accepts only the type "params" with two comma-separated fields, and
    // only while the layout margins leave room on the plate.
    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;
    void undo(OperationRecord& record) override;

    bool packRectangles = false;
    int anchor = 0;
    Box2f plateArea;
    float spacing = 0.5f;
    float rotationStep = 0.0f;
    bool fixedRotation = false;
    int tryCount = 1;

private:
    AutoLayoutProOp();
};
