/*
 * Blurs each live model in exec() and keeps its earlier state, so that finish() can settle the
 * placement and record the change.
 */
#pragma once

#include <QVector>

#include <memory>
#include <vector>

#include "meshedit/MeshEditJob.h"

class MeshSnapshot;
class Model;
class SurfaceBlurOp;

// The surface blur of the operation's models on the worker thread.
class SurfaceBlurJob : public MeshEditJob
{
    Q_OBJECT
public:
    SurfaceBlurJob(SurfaceBlurOp* op, const OperationRecord& record);
    ~SurfaceBlurJob() override;

    void exec() override;

protected:
    void finish(SceneEdit& edit) override;

private:
    void blur_(Model* model);

    float stepLength_, outwardOffset_, inwardOffset_;
    QVector<Model*> models_;
    // Models that blur_() completed, each with its snapshot from before the bake.
    std::vector<std::pair<Model*, std::shared_ptr<MeshSnapshot>>> blurred_;
};
