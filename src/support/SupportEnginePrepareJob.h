#pragma once

#include "jobs/OneShotJob.h"

// Prepares a group's automatic support engine again on the job queue, as
// after a cancelled run: baking the transform and building the mesh grid
// can take long and must not hold up the window.
class SupportEnginePrepareJob : public OneShotJob
{
    Q_OBJECT
public:
    explicit SupportEnginePrepareJob(int modelId);

    void exec() override;

    const int modelId;
};
