#pragma once

#include <QVector3D>

#include <vector>

#include "jobs/OneShotJob.h"

class AutoSupplementOp;
class SupportGroup;

// The work of "autoSupplement": for each selected visible model with
// supports, the support points are determined again with the contacts of
// the existing supports counted as supported, and supports are generated
// at the points still missing one.
class AutoSupplementJob : public OneShotJob
{
    Q_OBJECT
public:
    explicit AutoSupplementJob(AutoSupplementOp* op);

    void exec() override;

    // Where the group's tips and small pillars touch the model: the surface
    // hit from the contact ball (or the part's own start) towards the part.
    static std::vector<QVector3D> existingContacts(SupportGroup* group);

    AutoSupplementOp* op;

protected:
    void applyOutcome() override;
};
