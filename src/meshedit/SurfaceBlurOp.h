#pragma once

#include <QVector>

#include "meshedit/MeshEditOperation.h"

class Model;

// "surfaceBlur": refines the target models to a step length and pushes
// their vertices out and in by turns. The value is "step,outward,inward";
// a step of 0 or less is refused (the refinement would not end).
class SurfaceBlurOp : public MeshEditOperation
{
    Q_OBJECT
public:
    static SurfaceBlurOp* getInstance();

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;

    float stepLength = 1.0f;
    float outwardOffset = 0.0f;
    float inwardOffset = 0.0f;
    QVector<Model*> models;

private:
    SurfaceBlurOp();
};
