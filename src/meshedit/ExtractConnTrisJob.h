#pragma once

#include <memory>
#include <vector>

#include "meshedit/MeshEditJob.h"

class ExtractConnTrisOp;
class MeshSnapshot;
class Model;

// Prepares a model or extracts the hovered piece of it on the worker thread;
// the done slot puts the new model into the scene.
class ExtractConnTrisJob : public MeshEditJob
{
    Q_OBJECT
public:
    ExtractConnTrisJob(ExtractConnTrisOp* op, const OperationRecord& record, bool prepare);
    ~ExtractConnTrisJob() override;

    void exec() override;

protected:
    void finish(SceneEdit& edit) override;

private:
    void prepare_();
    void extract_();

    bool prepare_flag_;
    Model* model_;
    Model* extracted_ = nullptr;
    std::shared_ptr<MeshSnapshot> before_;
    bool changed_ = false;
};
