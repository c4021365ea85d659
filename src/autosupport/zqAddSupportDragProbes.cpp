// The engine's answers to the support editor while a support is dragged by
// hand: small-pillar and pillar collisions, the hit a landing starts from,
// tail legs and a pillar down to the platform.
#include "autosupport/zqAddSupport.h"

#include "autosupport/AddSupportCtx.h"
#include "support/SupportEditPicking.h"
#include "support/SupportGroup.h"

bool zqAddSupport::smallPillarCollides(const QVector3D& a, const QVector3D& b, float radius)
{
    if (!model)
        return false;
    ctx->model = model;
    // Small pillars are tested as placed: the diameters across the middle
    // count, and the segment is not turned into its own frame.
    return ctx->segmentCollides(a, b, radius, 0);
}

bool zqAddSupport::lastPillarHit(QVector2D& xy) const
{
    if (!pillarHit)
        return false;
    xy = pillarHitXY;
    return true;
}

void zqAddSupport::tailLegs(QVector3D& landing, float topZ, bool withBall, float ballDiameter, float pillarDiameter,
                            float tipUpDiameter, float tipDownDiameter, int legCount, std::vector<LegPoints>& out)
{
    out.clear();
    std::vector<TailLeg> legs;
    addTailLegs(landing, topZ, withBall, ballDiameter, pillarDiameter, tipUpDiameter, tipDownDiameter, legCount,
                legs);
    for (const TailLeg& leg : legs)
        out.push_back({leg.tailEnd, leg.ballInner, leg.ballOuter});
}

void zqAddSupport::addPillarToPlatform(SupportGroup* group, const QVector3D& top)
{
    if (!group)
        return;
    ctx->group = group;
    ctx->modelId = group->modelId;
    ctx->model = group->model();
    ctx->baseZ = SupportEditPicking::platformHeight(group);
    QVector3D bottom(top.x(), top.y(), ctx->baseZ);
    ctx->addPillar(top, bottom, false, false, 0.1f, 0.1f);
}
