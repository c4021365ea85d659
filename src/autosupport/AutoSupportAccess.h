#pragma once

#include <memory>

#include "support/AutoSupportPort.h"

class DetermineSupPnt;
struct CrossingGrid;
struct SupPntGrid;

// The support jobs' way into a group's automatic-support context: its
// determination and its pillar builder, reached through the group's engine.
class AutoSupportAccess : public AutoSupportPort
{
public:
    static AutoSupportAccess* getInstance();

    void setupSupportPoints(SupportGroup* group, Model* model, bool reusePrevious, Job* job) override;
    void determineSupportPoints(SupportGroup* group, Model* model, bool reusePrevious, Job* job, float fromPercent,
                                float toPercent) override;
    bool determineAroundContacts(SupportGroup* group, Model* model, const std::vector<QVector3D>& contacts,
                                 Job* job) override;
    void saveSupportPoints(SupportGroup* group) override;
    void restoreSupportPoints(SupportGroup* group) override;
    void markSupportPointsStale(SupportGroup* group) override;
    std::vector<QVector3D> supportPoints(SupportGroup* group) const override;
    void refreshGuideMarks(SupportGroup* group, Model* model) override;
    void addPillar(SupportGroup* group, const QVector3D& top, const QVector3D& bottom, float radiusTop,
                   float radiusBottom, float platformLevel) override;

    // The group's determination; null when the group has no engine.
    static DetermineSupPnt* determinationOf(const SupportGroup* group);
    // A copy of the determination's grid as the tip contact search reads it.
    static std::shared_ptr<const CrossingGrid> crossingGridOf(const SupPntGrid& grid);

private:
    // Hands the determination's current grid to the group's engine.
    static void publishGrid_(SupportGroup* group);
};
