#pragma once

#include "jobs/OneShotJob.h"

class Model;
class SupportGroup;

// The work of "updateRaftShape": for every selected visible model with
// supports, the old raft pieces go and the raft of the current shape is
// built. Its completion gives the support editor its real-time adding back.
class UpdateRaftShapeJob : public OneShotJob
{
    Q_OBJECT
public:
    UpdateRaftShapeJob();

    void exec() override;

    // The group being rebuilt.
    SupportGroup* currentGroup = nullptr;

protected:
    void applyOutcome() override;

private:
    void rebuild_(Model* model, SupportGroup* group);
};
