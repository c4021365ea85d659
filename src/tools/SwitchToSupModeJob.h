#pragma once

#include "jobs/OneShotJob.h"

class SwitchToSupModeOp;

// The work of "switchToSupMode": every live model with supports, or
// selected and visible, is lifted off the platform, its support engine
// prepared and, without supports yet, given its raft.
class SwitchToSupModeJob : public OneShotJob
{
    Q_OBJECT
public:
    explicit SwitchToSupModeJob(SwitchToSupModeOp* op);

    void exec() override;

    SwitchToSupModeOp* op;

protected:
    void applyOutcome() override;
};
