#pragma once

#include <memory>

#include "meshedit/MeshEditJob.h"
#include "meshedit/RepairFindings.h"

class Model;
class ModelRepairOp;
class ModelStruct;

// The repair check of one model on the worker thread; the done slot hands
// the findings to the operation and the repair tree.
class ModelRepairJob : public MeshEditJob
{
    Q_OBJECT
public:
    ModelRepairJob(ModelRepairOp* op, const OperationRecord& record);
    ~ModelRepairJob() override;

    void exec() override;

protected:
    void finish(SceneEdit& edit) override;

private:
    Model* model_ = nullptr;
    bool autoRepairMode_ = false;
    bool checked_ = false;
    std::unique_ptr<ModelStruct> structure_;
    RepairFindings findings_;
};
