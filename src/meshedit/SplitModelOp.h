#pragma once

#include "meshedit/MeshEditOperation.h"

class Model;

// "splitModel": replaces a model by one new model per separate piece, by
// shared edges or by a voxel grid. The value is "gridMode,keepSource". The
// replaced model is kept out of the scene so that undo can bring it back.
class SplitModelOp : public MeshEditOperation
{
    Q_OBJECT
public:
    static SplitModelOp* getInstance();

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;

    // Null: the selected models.
    Model* model = nullptr;
    bool gridMode = false;
    bool keepSourceModel = false;

public slots:
    void supportModeSwitchSlot(bool) {}

private:
    SplitModelOp();
};
