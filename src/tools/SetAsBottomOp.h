#pragma once

#include <QVector3D>

#include "tools/ToolsBase.h"

// Lays a picked face of a model flat on the plate (or, while the automatic
// orientation dialog marks faces to keep free of supports, turns it up).
// Registered as "setAsBottom"; the value is the face's first index position.
// Kind 26; params[0] and params[1] the new rotation about X and Y.
class SetAsBottomOp : public ToolsBase
{
    Q_OBJECT
public:
    SetAsBottomOp();

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;
    void undo(OperationRecord& record) override;

    // Rotations about X and then Y (degrees) that turn v onto +Z.
    static void anglesTurningUp(const QVector3D& v, float* ax, float* ay);
};
