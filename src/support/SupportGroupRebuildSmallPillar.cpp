// Rebuilding a picked small pillar (a short pillar between two joints) with
// a changed diameter, contact depth or shape.
#include "support/SupportGroup.h"

#include <cmath>

#include "support/SupportEditPicking.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"

using SupportEditPicking::centreOf;
using SupportEditPicking::within;

namespace {

const float pillarUnchanged = 0.001f;

// The joints of the chain at the small pillar's start and end, found by
// where they sit rather than by their place in the chain: a pillar with a
// joint at its end only has that joint second.
void jointsOf(const QVector<SupportPart*>& chain, const SupportPart* pillar, float t, SupportPart*& atStart,
              SupportPart*& atEnd)
{
    atStart = atEnd = nullptr;
    for (int i = 1; i < chain.size(); ++i) {
        SupportPart* part = chain[i];
        if (part->type != Joint)
            continue;
        if (!atStart && within(centreOf(part), pillar->start, t))
            atStart = part;
        else if (!atEnd && within(centreOf(part), pillar->end, t))
            atEnd = part;
    }
}

} // namespace

void SupportGroup::rebuildSmallPillarDiameter(float value, QVector<SupportPart*>& chain)
{
    if (chain.isEmpty() || chain.first()->type != SmallPillar || !containsAllParts(chain))
        return;
    SupportPart* pillar = chain.first();
    const float r = value / 2.0f;
    if (std::fabs(pillar->sizeStart - r) < pillarUnchanged)
        return;
    SupportPart *startJoint, *endJoint;
    jointsOf(chain, pillar, tolerance, startJoint, endJoint);
    const QVector3D u = (pillar->start - pillar->end).normalized();
    const QVector3D start = pillar->start;
    const QVector3D end = pillar->end;

    QVector<SupportPart*> rebuilt;
    SupportPart* fresh = replacePart_(chain, pillar, SmallPillar, start, end, r, r, true);
    if (!fresh)
        return;
    // Measured again at the next pick.
    fresh->touchDepthStart = 0.0f;
    fresh->touchDepthEnd = 0.0f;
    smallPillar = fresh;
    rebuilt.append(fresh);
    auto rebuildJoint = [&](SupportPart* joint, const QVector3D& centre, const QVector3D& offset,
                            const QVector3D& otherEnd) {
        if (!joint)
            return;
        SupportPart* made = replacePart_(chain, joint, Joint, centre + offset, centre - offset, r, r, false);
        if (!made) {
            rebuilt.append(joint);
            return;
        }
        rebuilt.append(made);
        if (smallPillarJoint == joint) {
            smallPillarJoint = made;
            smallPillarAnchor = otherEnd;
        }
    };
    rebuildJoint(startJoint, start, u * r, end);
    rebuildJoint(endJoint, end, -u * r, start);
    chain = rebuilt;
}

void SupportGroup::rebuildSmallPillarContact(const QString& key, float value, QVector<SupportPart*>& chain)
{
    if (chain.isEmpty() || chain.first()->type != SmallPillar || !containsAllParts(chain))
        return;
    SupportPart* pillar = chain.first();
    // A new shape keeps the pillar where it is, depths included.
    if (key.contains(QLatin1String("supportMiddleSmallPillarShape"))) {
        if (SupportPart* fresh = replacePart_(chain, pillar, SmallPillar, pillar->start, pillar->end,
                                              pillar->sizeStart, pillar->sizeEnd, true)) {
            fresh->touchDepthStart = pillar->touchDepthStart;
            fresh->touchDepthEnd = pillar->touchDepthEnd;
            smallPillar = fresh;
        }
        return;
    }
    const bool upper = key.contains(QLatin1String("Upper"));
    const float present = upper ? pillar->touchDepthStart : pillar->touchDepthEnd;
    // An end resting on a pillar has no contact depth.
    if (std::fabs(present - value) < pillarUnchanged || pointOnVerticalPillar(upper ? pillar->start : pillar->end))
        return;
    SupportPart *startJoint, *endJoint;
    jointsOf(chain, pillar, tolerance, startJoint, endJoint);
    const QVector3D u = (pillar->start - pillar->end).normalized();
    const float R = pillar->sizeStart;
    const QVector3D start = upper ? pillar->start + u * (value - present) : pillar->start;
    const QVector3D end = upper ? pillar->end : pillar->end - u * (value - present);

    // The joint goes first in the added list, then the pillar.
    SupportPart* joint = upper ? startJoint : endJoint;
    const QVector3D centre = upper ? start : end;
    const QVector3D offset = upper ? u * R : -u * R;
    SupportPart* newJoint = nullptr;
    if (joint) {
        newJoint = replacePart_(chain, joint, Joint, centre + offset, centre - offset, R, R, false);
        if (newJoint && smallPillarJoint == joint) {
            smallPillarJoint = newJoint;
            smallPillarAnchor = upper ? end : start;
        }
    }
    SupportPart* fresh = replacePart_(chain, pillar, SmallPillar, start, end, pillar->sizeStart, pillar->sizeEnd, true);
    if (!fresh)
        return;
    fresh->touchDepthStart = upper ? value : pillar->touchDepthStart;
    fresh->touchDepthEnd = upper ? pillar->touchDepthEnd : value;
    smallPillar = fresh;
}
