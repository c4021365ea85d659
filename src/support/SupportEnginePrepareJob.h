#pragma once

#include "core/ModelSetHold.h"
#include "jobs/OneShotJob.h"

class SupportEngine;

// Prepares a group's automatic support engine again on the job queue, as
// after a cancelled run: baking the transform and building the mesh grid
// can take long and must not hold up the window.
class SupportEnginePrepareJob : public OneShotJob
{
    Q_OBJECT
public:
    // Marks the group's engine as being prepared on the queue (GUI thread).
    explicit SupportEnginePrepareJob(int modelId);

    void exec() override;

    const int modelId;

private:
    // The engine marked; not owned, compared only.
    SupportEngine* markedEngine = nullptr;
    // Taken when queued, let go when the preparing is done: the user may
    // delete the model meanwhile, and a frame must not free it under the
    // preparing.
    ModelSetHold sceneHold_;
};
