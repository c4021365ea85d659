#pragma once

#include <vector>

#include "jobs/OneShotJob.h"

class Model;
class SupportGroup;
class SupportPart;

// The work of "updateRaftShape": for every selected visible model with
// supports, the old raft pieces go, the raft of the current shape is built
// and the pillars standing on the ground are re-seated on it. Its completion
// gives the support editor its real-time adding back.
class UpdateRaftShapeJob : public OneShotJob
{
    Q_OBJECT
public:
    UpdateRaftShapeJob();

    void exec() override;

    // Extends chain (a vertical pillar first) with the foot and base below
    // it in currentGroup; false when the pillar ends on a joint, that is on
    // another support rather than the ground. Group mutex held.
    bool collectChainBelow(SupportPart* part, std::vector<SupportPart*>& chain);

    // The group being rebuilt.
    SupportGroup* currentGroup = nullptr;

protected:
    void applyOutcome() override;

private:
    void rebuild_(Model* model, SupportGroup* group);
    void reseatPillars_(SupportGroup* group, float platform);
};
