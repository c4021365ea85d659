#pragma once

#include <vector>

#include "jobs/OneShotJob.h"

class Model;
class SwitchToSupModeOp;

// The work of "switchToSupMode": every live model with supports, or
// selected and visible, is lifted off the platform, its support engine
// prepared and, without supports yet, given its raft; then the support-point
// grid of each selected model prepared afresh (or whose support parameters
// changed) is built.
class SwitchToSupModeJob : public OneShotJob
{
    Q_OBJECT
public:
    explicit SwitchToSupModeJob(SwitchToSupModeOp* op);

    void exec() override;

    SwitchToSupModeOp* op;

protected:
    void applyOutcome() override;

private:
    // Lifts and prepares the models; returns those whose support points
    // must be determined again.
    std::vector<Model*> prepareModels_();
    void determineSupportPoints_(const std::vector<Model*>& models);
    void refreshGuideMarksExcept_(const std::vector<Model*>& determinedLater);
};
