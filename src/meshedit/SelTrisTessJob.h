#pragma once

#include <QVector>

#include <memory>

#include "meshedit/MeshEditJob.h"

class MeshSnapshot;
class Model;
class SelTrisTessOp;

// The refinement of the selected triangles of one model on the worker thread.
class SelTrisTessJob : public MeshEditJob
{
    Q_OBJECT
public:
    // mask: one byte per triangle slot of the model's mesh, 1 = selected.
    SelTrisTessJob(SelTrisTessOp* op, const OperationRecord& record, QVector<char> mask);
    ~SelTrisTessJob() override;

    void exec() override;

protected:
    void finish(SceneEdit& edit) override;

private:
    Model* model_;
    float length_;
    QVector<char> mask_;
    std::shared_ptr<MeshSnapshot> before_;
    bool changed_ = false;
};
