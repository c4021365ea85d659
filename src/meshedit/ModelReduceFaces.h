#pragma once

#include <memory>

#include "meshedit/MeshEditJob.h"

class MeshSnapshot;
class Model;
class ModelReduceFacesOp;

// The face reduction of one model on the worker thread.
class ModelReduceFaces : public MeshEditJob
{
    Q_OBJECT
public:
    // A reduced mesh must keep fewer than this share of the faces.
    static constexpr double keptShareLimit = 0.8;

    ModelReduceFaces(ModelReduceFacesOp* op, const OperationRecord& record);
    ~ModelReduceFaces() override;

    void exec() override;

    Model* model = nullptr;
    // The request's two numbers; the reduction runs with fixed distances.
    float firstParameter = 0.0f;
    float secondParameter = 0.0f;

protected:
    void finish(SceneEdit& edit) override;

private:
    bool replaced_ = false;
    std::shared_ptr<MeshSnapshot> before_;
};
