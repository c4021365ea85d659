// Dragging joints by hand: a tail joint up or down under its pillar, a hub
// joint with the pillars gathered at it, and a joint along an arrow of the
// move gizmo. The pillars that meet a moved joint are rebuilt from their
// far ends, and the tips along them from their records.
#include "support/SupportGroup.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/SupportSetPort.h"
#include "core/SupportUndoRecord.h"
#include "support/SupportEditPicking.h"
#include "support/SupportEngine.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"

using SupportEditPicking::centreOf;

namespace {

// Pillars keep their upper end first. The start counterpart of a gathered
// branch is its far end when that end is the upper one.
struct BranchShape
{
    QVector3D start;
    QVector3D end;
    float sizeStart;
    float sizeEnd;
};

// The end with the greater z becomes the start, and each radius travels with its own end. With
// farEnd at z 30 and top at z 20 the far end comes first; with top at z 35 the order is swapped.
// At equal heights the far end stays first.
BranchShape branchBetween(const QVector3D& farEnd, float farRadius, const QVector3D& top, float topRadius)
{
    if (farEnd.z() >= top.z())
        return {farEnd, top, farRadius, topRadius};
    return {top, farEnd, topRadius, farRadius};
}

} // namespace

// ------------------------------------------------------------- tail joint

void SupportGroup::dragTailJoint()
{
    // Relies on the order in which selectTailJoint fills the selection: the joint, the tails, its
    // pillar, and the gathered branches last. The loop below therefore takes the first vertical
    // pillar as the one to stretch, even if a gathered branch is vertical too.
    SupportPart* joint = selection.isEmpty() ? nullptr : selection.first();
    if (!joint || joint->type != Joint)
        return;
    SupportPart* pillar = nullptr;
    std::vector<SupportPart*> tails;
    const QVector3D centre = centreOf(joint);
    for (SupportPart* p : qAsConst(selection)) {
        if (p->type == TailTip && std::fabs(p->end.x() - centre.x()) <= tolerance
            && std::fabs(p->end.y() - centre.y()) <= tolerance && std::fabs(p->end.z() - centre.z()) <= tolerance)
            tails.push_back(p);
        else if (!pillar && isVerticalPillar(p))
            pillar = p;
    }
    if (!pillar)
        return;
    QVector3D delta, hit;
    if (!dragPlaneDelta(delta, hit))
        return;
    // Only the height follows the cursor; x and y come from the pillar, so it stays vertical. A
    // joint pulled level with the pillar's start or above it is refused, since the pillar would
    // have no length left, and the negated test refuses a NaN height as well.
    const QVector3D to(pillar->end.x(), pillar->end.y(), centre.z() + delta.z());
    if (!(to.z() < pillar->start.z()))
        return;

    std::vector<SupportPart*> made;
    // A joint's start and end lie one sizeStart above and below its centre: at z 10 with sizeStart
    // 1 they are 11 and 9. The old parts are still in place here, so a failure below only has to
    // withdraw the new ones.
    SupportPart* newJoint = addPart(Joint, to + QVector3D(0, 0, joint->sizeStart), to - QVector3D(0, 0, joint->sizeStart),
                                    true, joint->sizeStart, joint->sizeEnd);
    SupportPart* newPillar = addPart(Pillar, pillar->start, to, true, pillar->sizeStart, pillar->sizeEnd);
    if (!newJoint || !newPillar) {
        removeParts({newJoint, newPillar}, true);
        return;
    }
    newPillar->tiltAngle = pillar->tiltAngle;
    made.push_back(newJoint);
    for (const SupportPart* tail : tails) {
        if (SupportPart* t = addPart(TailTip, tail->start, to, true, tail->sizeStart, tail->sizeEnd)) {
            t->touchDepthStart = tail->touchDepthStart;
            made.push_back(t);
        }
    }
    made.push_back(newPillar);
    // Each gathered pillar goes back to the height at which it met the
    // pillar, kept within the pillar's new span.
    for (size_t i = 0; i < branchEnds.size() && i < branchLevels.size() && i < branchRadii.size(); ++i) {
        // With the pillar's start at z 30 and the joint at z 12, a recorded level of 8 becomes 12
        // and one of 20 stays 20. branchLevels itself is not changed, so a branch pushed up by the
        // joint returns to its own height when the joint goes down again. The earlier height check
        // keeps the lower bound of the clamp below the upper one.
        const float level = std::clamp(branchLevels[i], to.z(), pillar->start.z());
        const QVector3D top(to.x(), to.y(), level);
        const BranchShape s = branchBetween(branchEnds[i], pillar->sizeStart, top, branchRadii[i]);
        if (SupportPart* b = addPart(Pillar, s.start, s.end, true, s.sizeStart, s.sizeEnd))
            made.push_back(b);
    }

    SupportSetPort* editor = SupportSetPort::instance();
    // The old parts leave only here, because the sizes, ends and tilt above were still read from
    // them. From this line on only the new pillar is used.
    takeOutForDrag_(std::vector<SupportPart*>(selection.begin(), selection.end()));
    std::vector<SupportPart*> braces;
    braceLinkedParts_(newPillar->start, newPillar->end, newPillar->sizeStart, braces);
    made.insert(made.end(), braces.begin(), braces.end());
    selectDragResult_(made);
    editParts = made;
    editor->moveHoverRingTo(newJoint);
    // Steps that returned early leave the anchor alone, so the cursor's way adds up until a height
    // is accepted.
    dragAnchor = hit;
}

// -------------------------------------------------------------- hub joint

void SupportGroup::dragHubJoint()
{
    SupportPart* hub = selection.isEmpty() ? nullptr : selection.first();
    if (!hub || hub->type != Joint || !hubPillar || !parts.contains(hubPillar))
        return;
    QVector3D delta, hit;
    if (!dragPlaneDelta(delta, hit))
        return;
    const QVector3D to = hubPillar->start + QVector3D(0, 0, delta.z());
    if (!(to.z() > hubPillar->end.z()))
        return;

    std::vector<SupportPart*> made;
    std::vector<SupportPart*> newTips;
    std::vector<SupportPart*> branches;
    // Takes back what this step has added so far. The old parts are not touched before
    // takeOutForDrag_ near the end, so a cancelled step leaves them in place.
    auto abandon = [&]() {
        removeParts(made, true);
        removeParts(newTips, true);
    };
    for (size_t i = 0; i < branchEnds.size() && i < branchLevels.size() && i < branchRadii.size(); ++i) {
        const bool follows = i < branchTopFollows.size() && branchTopFollows[i];
        // A branch that met the pillar at the hub's height moves with the hub; another keeps its
        // own level until the hub sinks below it. For a level of 20, a hub at 25 gives 25 or 20
        // respectively, and a hub at 15 gives 15 for both.
        const float h = to.z() < branchLevels[i] || follows ? to.z() : branchLevels[i];
        const QVector3D top(to.x(), to.y(), h);
        // The test uses the thicker of the two radii plus a fifth: 0.5 and 0.8 give 0.96. One
        // colliding branch cancels the whole step, and without an engine nothing is tested.
        const float radius = 1.2f * std::max(branchRadii[i], hubPillar->sizeStart);
        if (engine && engine->segmentCollides(branchEnds[i], top, radius)) {
            abandon();
            return;
        }
        const BranchShape s = branchBetween(branchEnds[i], branchRadii[i], top, hubPillar->sizeStart);
        if (i < branchTips.size())
            rebuildTipsOn_(branchTips[i], s.start, s.end, newTips);
        SupportPart* b = addPart(Pillar, s.start, s.end, true, s.sizeStart, s.sizeEnd);
        if (b) {
            made.push_back(b);
            branches.push_back(b);
        }
    }
    std::vector<SupportPart*> newHubTips;
    for (const SupportPart* tip : hubTips)
        if (parts.contains(const_cast<SupportPart*>(tip)))
            if (SupportPart* t = rebuildTopTip_(tip, tip->start, to))
                newHubTips.push_back(t);
    // Joined to made before the hub and its pillar are checked, so that abandon() removes these
    // tips too.
    made.insert(made.end(), newHubTips.begin(), newHubTips.end());
    SupportPart* newHub = addPart(Joint, to + QVector3D(0, 0, hub->sizeStart), to - QVector3D(0, 0, hub->sizeStart),
                                  true, hub->sizeStart, hub->sizeEnd);
    SupportPart* newHubPillar = addPart(Pillar, to, hubPillar->end, true, hubPillar->sizeStart, hubPillar->sizeEnd);
    if (!newHub || !newHubPillar) {
        removeParts({newHub, newHubPillar}, true);
        abandon();
        return;
    }
    newHubPillar->tiltAngle = hubPillar->tiltAngle;

    // The parts before this step: the picked chain, the pillar below, the
    // tips on the pillars and those ending at the hub.
    std::vector<SupportPart*> old(selection.begin(), selection.end());
    old.push_back(hubPillar);
    old.insert(old.end(), hubTips.begin(), hubTips.end());
    for (SupportPart* tip : movedTips)
        if (parts.contains(tip))
            old.push_back(tip);
    takeOutForDrag_(old);

    // The hub goes first because the next step reads it as selection.first(). The rebuilt tips are
    // not put in here; they are listed in editParts only.
    std::vector<SupportPart*> chosen = {newHub};
    chosen.insert(chosen.end(), branches.begin(), branches.end());
    chosen.push_back(newHubPillar);
    const QVector3D braceTop(to.x(), to.y(), std::min(to.z(), branchTopLevel));
    braceLinkedParts_(braceTop, newHubPillar->end, newHubPillar->sizeStart, chosen);
    selectDragResult_(chosen);
    movedTips = newTips;
    hubTips = newHubTips;
    hubPillar = newHubPillar;
    editParts = chosen;
    editParts.insert(editParts.end(), newHubTips.begin(), newHubTips.end());
    editParts.insert(editParts.end(), newTips.begin(), newTips.end());
    SupportSetPort* editor = SupportSetPort::instance();
    editor->moveHoverRingTo(newHub);
    editor->leaveHubGizmoOn(newHub, this);
    // The next step's height change counts from here, not from the press.
    dragAnchor = hit;
}

// ---------------------------------------------------- along a gizmo arrow

void SupportGroup::moveJointAlongAxis()
{
    SupportSetPort* editor = SupportSetPort::instance();
    SupportPart* joint = editor->gizmoJoint();
    if (!joint || joint->type != Joint || !parts.contains(joint))
        return;
    const QVector3D reached = editor->gizmoAxisPoint();
    // Movement since the last step, not since the press: the reached point is stored as the last
    // point at the end, and only when the step went through.
    const QVector3D delta = reached - editor->gizmoLastPoint();
    if (delta.isNull())
        return;

    std::vector<SupportPart*> oldAttached;
    for (SupportPart* p : jointPillars)
        if (p && parts.contains(p))
            oldAttached.push_back(p);
    // Each pillar gets back its own tips: they are read off it afresh.
    movedTips.clear();
    // Runs parallel to oldAttached, with an empty entry for a part that is no pillar. tipsOnPillar
    // also leaves the tips it finds in movedTips, which is why that was cleared first and is
    // copied right after the loop.
    std::vector<std::vector<TipOnPillar>> ownTips(oldAttached.size());
    for (size_t i = 0; i < oldAttached.size(); ++i)
        if (oldAttached[i]->type == Pillar)
            tipsOnPillar(oldAttached[i], ownTips[i]);
    const std::vector<SupportPart*> oldTips = movedTips;

    SupportPart* newJoint = addPart(Joint, joint->start + delta, joint->end + delta, true, joint->sizeStart,
                                    joint->sizeEnd);
    if (!newJoint)
        return;
    std::vector<SupportPart*> attached;
    std::vector<SupportPart*> tips;
    for (size_t i = 0; i < oldAttached.size(); ++i) {
        const SupportPart* p = oldAttached[i];
        if (p->type == Pillar) {
            // The joint is taken to sit at the start of its pillars, so the start moves by delta
            // while the end stays put. For a top tip it is the other way round: its end meets the
            // joint and moves, its start stays where it is.
            const QVector3D from = p->start + delta;
            if (SupportPart* q = addPart(Pillar, from, p->end, true, p->sizeStart, p->sizeEnd))
                attached.push_back(q);
            rebuildTipsOn_(ownTips[i], from, p->end, tips);
        } else if (p->type == TopTip) {
            if (SupportPart* q = rebuildTopTip_(p, p->start, p->end + delta))
                attached.push_back(q);
        }
    }
    std::vector<SupportPart*> old = {joint};
    old.insert(old.end(), oldAttached.begin(), oldAttached.end());
    old.insert(old.end(), oldTips.begin(), oldTips.end());
    takeOutForDrag_(old);

    newJoint->setHighlighted(-1);
    jointPillars = attached;
    movedTips = tips;
    editParts = {newJoint};
    editParts.insert(editParts.end(), attached.begin(), attached.end());
    editParts.insert(editParts.end(), tips.begin(), tips.end());
    editor->moveGizmoToJoint(newJoint, this, 7);
    editor->setGizmoLastPoint(reached);
}
