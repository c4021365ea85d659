#pragma once

#include <QVector>

#include <memory>
#include <vector>

#include "meshedit/MeshEditJob.h"

class MeshSnapshot;
class Model;
class SelTrisDigOutOp;

// The cut-out of the selected patches of one model on the worker thread;
// the done slot puts the new models into the scene.
class SelTrisDigOutJob : public MeshEditJob
{
    Q_OBJECT
public:
    SelTrisDigOutJob(SelTrisDigOutOp* op, const OperationRecord& record, QVector<char> mask);
    ~SelTrisDigOutJob() override;

    void exec() override;

protected:
    void finish(SceneEdit& edit) override;

private:
    Model* model_;
    float depth_;
    QVector<char> mask_;
    std::vector<Model*> pieces_;
    std::shared_ptr<MeshSnapshot> before_;
};
