#pragma once

#include <vector>

#include "core/ModelSetHold.h"
#include "jobs/Job.h"
#include "layout/LayoutPlacement.h"
#include "layout/LayoutTarget.h"
#include "layout/NodeLayoutPacker.h"

class AutoLayoutProOp;

// One run of "autoLayoutPro": on the worker thread it bakes the pending
// transforms of the visible models and packs them with the node-packing
// layout; the models are turned and moved on the GUI thread when the job is
// done, each under its lock and only while the scene still holds it.
class AutoLayoutProJob : public Job
{
    Q_OBJECT
public:
    // The operation's settings are copied now, on the GUI thread.
    explicit AutoLayoutProJob(const AutoLayoutProOp* owner);

    void exec() override;

    NodeLayoutPacker::Settings settings;
    std::vector<LayoutTarget> targets;
    std::vector<LayoutPlacement> placements;
    bool laidOut = false;
    int didNotFit = 0;

public slots:
    // GUI thread: applies the result, resets the progress and deletes the job.
    void saveDone_Slot(Job* dat);

private:
    // Made on the GUI thread with the job: no model the run reads is freed
    // before the job goes.
    ModelSetHold sceneHold_;
};
