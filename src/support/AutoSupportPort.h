#pragma once

#include <QVector3D>

#include <vector>

class Job;
class Model;
class SupportGroup;

// What the support jobs below the automatic-support engine ask of a group's
// engine context: its support-point determination (grid and rays, a full
// determination, one around the existing contacts, its saved state) and a
// pillar added through the context. The engine's folder implements it and
// start-up installs it; until then no group has a determination and every
// step does nothing.
//
// Each call binds the group's engine to the model first. The calls run on
// one job thread at a time, like the determination itself.
class AutoSupportPort
{
public:
    static AutoSupportPort* instance();
    static void install(AutoSupportPort* port);
    static void installMaker(AutoSupportPort* (*maker)());

    virtual ~AutoSupportPort();

    // Grid and rays of the model, no points chosen; the group's engine then
    // offers the new crossing grid to the tip contact search.
    virtual void setupSupportPoints(SupportGroup* group, Model* model, bool reusePrevious, Job* job);
    // A full determination, progress between the two percentages.
    virtual void determineSupportPoints(SupportGroup* group, Model* model, bool reusePrevious, Job* job,
                                        float fromPercent, float toPercent);
    // The determination again from scratch, with the contacts of the
    // existing supports counted as supported; false when it was stopped
    // (the job cancelled) before its points were chosen.
    virtual bool determineAroundContacts(SupportGroup* group, Model* model, const std::vector<QVector3D>& contacts,
                                         Job* job);
    virtual void saveSupportPoints(SupportGroup* group);
    virtual void restoreSupportPoints(SupportGroup* group);
    // The next entry into support mode determines the points again.
    virtual void markSupportPointsStale(SupportGroup* group);
    // The determined points; empty without a determination.
    virtual std::vector<QVector3D> supportPoints(SupportGroup* group) const;

    // With the guide lines shown, the model's guide marks become those of
    // the group's determined points; nothing otherwise.
    virtual void refreshGuideMarks(SupportGroup* group, Model* model);

    // A pillar from top down to bottom, given radii at both ends; on the
    // platform (bottom at platformLevel, in the group's frame) it gets its
    // foot by the raft rules. The caller reads the level: a job reads it
    // where the GUI thread cannot move the model meanwhile. Nothing without
    // an engine.
    virtual void addPillar(SupportGroup* group, const QVector3D& top, const QVector3D& bottom, float radiusTop,
                           float radiusBottom, float platformLevel);
};
