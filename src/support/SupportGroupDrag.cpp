// Dragging a picked support by hand: the dispatcher, the undo pair of a
// drag, and the drags of tips, slanted-pillar ends and small-pillar ends.
// Every step makes new parts and takes the previous ones out of the group:
// the first step keeps the parts as they were for undo, later steps delete
// their own intermediate parts.
#include "support/SupportGroup.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>

#include "core/Model.h"
#include "core/SupportSetPort.h"
#include "core/SupportUndoRecord.h"
#include "core/ViewStatePort.h"
#include "support/SupportEditPicking.h"
#include "support/SupportEngine.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"

using SupportEditPicking::tiltFromVertical;
using SupportEditPicking::within;

namespace {

// Gives the first match in list order and skips null entries; nullptr when there is none. The
// drags use it to find the tip and the ball in the selection, so with two tips selected the
// earlier one is dragged.
SupportPart* firstOfType(const QVector<SupportPart*>& list, int type)
{
    for (SupportPart* p : list)
        if (p && p->type == type)
            return p;
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------- common

void SupportGroup::takeOutForDrag_(const std::vector<SupportPart*>& old)
{
    // Callers may pass the same part twice. Each part is kept once, so that it is neither removed
    // twice nor listed twice in the undo record.
    std::vector<SupportPart*> unique;
    for (SupportPart* p : old)
        if (p && std::find(unique.begin(), unique.end(), p) == unique.end())
            unique.push_back(p);
    SupportSetPort* editor = SupportSetPort::instance();
    // Reading the flag also uses it up: the first step of a drag gets true, later steps false. It
    // must therefore be taken once per step, before the choice between keeping and deleting.
    const bool firstStep = editor->takeDragArmed();
    {
        QMutexLocker lock(&mutex);
        for (SupportPart* p : unique)
            p->clearHighlight();
        // Emptied before the parts go, so that the selection never points at a deleted part.
        // Callers pass a copy of the selection for this reason.
        selection.clear();
    }
    // On the first step the parts only leave the group, because the undo record below still points
    // at them. In later steps they are the drag's own products, which no record names, so they are
    // deleted.
    removeParts(unique, !firstStep);
    if (firstStep) {
        SupportUndoRecord record;
        record.kind = SupportUndoRecord::partsTakenOut;
        record.modelId = modelId;
        // Opens a pair that finishEditDrag closes with the parts the drag ended with, so both
        // records belong to one undo step.
        record.pairedWithNext = true;
        record.parts.push_back(unique);
        editor->pushUndoRecord(record);
    }
    emit statusBatChangeSig();
}

// Makes the new parts the selection, in the order given. The next step looks up its tip, ball or
// pillar there, so this must run after takeOutForDrag_, which empties the selection.
void SupportGroup::selectDragResult_(const std::vector<SupportPart*>& made)
{
    QMutexLocker lock(&mutex);
    selection.clear();
    for (SupportPart* p : made) {
        if (!p)
            continue;
        p->setHighlighted(-1);
        selection.append(p);
    }
}

// Gives the cursor's point in the model's own coordinates, moved onto the hovered triangle when
// there is one; snapped tells which case it was. Returns false, with nothing written, only when
// the group has no model.
bool SupportGroup::dragCursorPoint_(QVector3D& point, QVector3D& normal, bool& snapped) const
{
    const Model* owner = model();
    if (!owner)
        return false;
    const ViewStatePort* view = ViewStatePort::instance();
    point = view->pickPoint - owner->_m_position;
    // The lift is kept apart from the position and has to come off as well. A pick at z 12 on a
    // model at z 2 with a lift of 5 gives 5.
    point.setZ(point.z() - owner->_m_lift);
    normal = view->pickNormal;
    QVector3D projection, triangleNormal;
    snapped = snapToHoveredTriangle(point, projection, triangleNormal);
    if (snapped) {
        point = projection;
        normal = triangleNormal;
    }
    return true;
}

// Creates the part from the plan's geometry first, then copies the values addPart has no argument
// for. Returns nullptr when no part was made.
SupportPart* SupportGroup::buildPlanned_(const PartPlan& plan)
{
    SupportPart* part = addPart(plan.type, plan.start, plan.end, true, plan.sizeStart, plan.sizeEnd);
    if (!part)
        return nullptr;
    part->touchDepthStart = plan.touchDepthStart;
    part->touchDepthEnd = plan.touchDepthEnd;
    part->tiltAngle = plan.tiltAngle;
    part->contact = plan.contact;
    part->contactValid = plan.contactValid;
    return part;
}

// Makes a tip with the old one's sizes, touch depth and contact, but a tilt computed from the new
// ends. The old tip stays in the group; taking it out is left to the caller.
SupportPart* SupportGroup::rebuildTopTip_(const SupportPart* old, const QVector3D& start, const QVector3D& end)
{
    SupportPart* tip = addPart(TopTip, start, end, true, old->sizeStart, old->sizeEnd);
    if (!tip)
        return nullptr;
    tip->touchDepthStart = old->touchDepthStart;
    tip->contact = old->contact;
    tip->contactValid = old->contactValid;
    tip->tiltAngle = tiltFromVertical(start, end);
    return tip;
}

void SupportGroup::rebuildTipsOn_(const std::vector<TipOnPillar>& tips, const QVector3D& from, const QVector3D& to,
                                  std::vector<SupportPart*>& made)
{
    for (const TipOnPillar& t : tips) {
        // The share along the pillar is kept, not the height: with from at z 20, to at z 0 and
        // along 0.25, the tip ends at z 15. The tip's start on the model does not move.
        const QVector3D end = from + t.along * (to - from);
        SupportPart* tip = addPart(TopTip, t.start, end, true, t.sizeStart, t.sizeEnd);
        if (!tip)
            continue;
        tip->touchDepthStart = t.touchDepthStart;
        tip->tiltAngle = tiltFromVertical(t.start, end);
        made.push_back(tip);
    }
}

void SupportGroup::braceLinkedParts_(const QVector3D& top, const QVector3D& bottom, float radius,
                                     std::vector<SupportPart*>& made)
{
    for (SupportPart* linked : qAsConst(linkedParts)) {
        // The list can still name parts that have left the group. Membership is tested on the
        // pointer alone, before anything is read through it.
        if (!parts.contains(linked))
            continue;
        const float radii[2] = {radius, linked->sizeStart};
        std::vector<SupportPart*> braces;
        buildBraceZigzag(top, bottom, linked->start, linked->end, radii, braces);
        made.insert(made.end(), braces.begin(), braces.end());
    }
}

void SupportGroup::finishEditDrag()
{
    SupportSetPort* editor = SupportSetPort::instance();
    editor->dragKind = 0;
    pendingAdded.clear();
    // A press that never moved leaves nothing armed for the next drag.
    editor->takeDragArmed();
    // Without an open record no step replaced anything, so there is no pair to close and nothing
    // to undo.
    if (!editor->lastRecordPairedWithNext())
        return;
    std::vector<SupportPart*> after;
    {
        QMutexLocker lock(&mutex);
        // Parts that are null, listed twice or no longer in the group are left out. The record is
        // pushed even when none remain, since the pair has to be closed.
        for (SupportPart* p : editParts)
            if (p && parts.contains(p) && std::find(after.begin(), after.end(), p) == after.end())
                after.push_back(p);
    }
    SupportUndoRecord record;
    record.kind = SupportUndoRecord::partsAdded;
    record.modelId = modelId;
    record.pairedWithPrevious = true;
    record.parts.push_back(after);
    editor->pushUndoRecord(record);
}

// ------------------------------------------------------------- dispatcher

void SupportGroup::onSelectionDrag()
{
    // Kind 0, set by a press and again at the end of a drag, matches no case; the view is still
    // asked to redraw.
    switch (SupportSetPort::instance()->dragKind) {
    case 1: dragTopTip(); break;
    case 2: dragTailTip(); break;
    case 3: dragPillar(false); break;
    case 4:
    case 5: dragPillar(true); break;
    case 6: dragHubJoint(); break;
    case 9: dragTailJoint(); break;
    case 11: dragSmallPillarEnd(); break;
    case 14: dragBranchEnd(); break;
    default: break;
    }
    emit ViewStatePort::instance()->updateRequestSig();
}

// --------------------------------------------------------------- top tip

void SupportGroup::dragTopTip()
{
    SupportPart* tip = firstOfType(selection, TopTip);
    if (!tip)
        return;
    SupportPart* ball = firstOfType(selection, TopBall);
    SupportSetPort* editor = SupportSetPort::instance();
    const ViewStatePort* view = ViewStatePort::instance();
    const bool magnetic = editor->magneticSnapping();
    // A model face wins over a support part. The part index counts only without a face, and it is
    // checked against the list because the view holds it, not the group.
    const bool overModel = view->hoveredFaceIndex >= 0;
    const int hovered = view->hoveredSupportIndex;
    const bool overPart = !overModel && hovered >= 0 && hovered < parts.size();
    if (!overModel && !overPart && !magnetic)
        return;
    if (overPart) {
        // Never onto the dragged support itself, nor onto the pillar or
        // joint the tip already ends on.
        const SupportPart* under = parts[hovered];
        if (selection.contains(const_cast<SupportPart*>(under)))
            return;
        // A joint is compared by its centre, a pillar by its start, since that is where a tip's
        // end meets them.
        const QVector3D where = under->type == Joint ? (under->start + under->end) / 2.0f : under->start;
        if ((under->type == Pillar || under->type == Joint) && within(tip->end, where, 0.002f))
            return;
    }
    // After a jump to a suggested point the counter is 3, so the next three calls that get this
    // far do nothing and the fourth moves the tip again. This holds the tip on the point for a
    // moment.
    if (dragSkip > 0) {
        --dragSkip;
        return;
    }
    QVector3D point, normal;
    bool snapped = false;
    // A suggested point goes before the cursor. When none is offered, the step goes on with the
    // plain cursor point.
    if (magnetic && editor->takeNearestSuggestedPoint(this, point)) {
        normal = view->pickNormal;
        snapped = true;
        dragSkip = 3;
    } else if (!dragCursorPoint_(point, normal, snapped)) {
        return;
    }

    if (viewFromBelow) {
        // Seen from below the whole support is placed anew at the cursor.
        pendingAdded.clear();
        addSingleSupport(point, normal, true);
        // The list was cleared just before, so it now holds only what this call placed. When it is
        // empty, the old support stays untouched.
        if (pendingAdded.empty())
            return;
        std::vector<SupportPart*> made = pendingAdded;
        pendingAdded.clear();
        takeOutForDrag_(std::vector<SupportPart*>(selection.begin(), selection.end()));
        selectDragResult_(made);
        editor->highlightParts = made;
        editParts = made;
        return;
    }

    // u runs from the contact towards the tip's end, so going back along it sinks the start by c
    // into the model. With the contact at z 10, the end at z 4 and c 0.2, the start lies at z
    // 10.2.
    const QVector3D u = (tip->end - point).normalized();
    const float c = tipContactOffset;
    QVector3D ballFrom, ballTo, start = point - u * c;
    if (ball) {
        ballFrom = point - u * c;
        // The ball is two radii long and also sunk by c. In the same case a ball of radius 0.5
        // spans z 10.2 to 9.2, and the tip starts at its centre, z 9.7.
        ballTo = point + u * (2.0f * ball->sizeStart - c);
        start = (ballFrom + ballTo) / 2.0f;
    }
    const QVector3D tipEnd = tip->end;
    std::vector<SupportPart*> made;
    // Built before the old parts go: if it fails, the step ends with the support as it was.
    SupportPart* newTip = rebuildTopTip_(tip, start, tipEnd);
    if (!newTip)
        return;
    made.push_back(newTip);
    if (ball) {
        if (SupportPart* newBall = addPart(TopBall, ballFrom, ballTo, true, ball->sizeStart, ball->sizeEnd))
            made.push_back(newBall);
    }
    // Must follow the last read of tip and ball, because from the second step on this call deletes
    // them.
    takeOutForDrag_(std::vector<SupportPart*>(selection.begin(), selection.end()));
    selectDragResult_(made);
    editParts = made;
    editor->highlightParts = made;
}

// -------------------------------------------------------------- tail tip

void SupportGroup::dragTailTip()
{
    // Unlike a top tip, a tail tip moves only while a model face is under the cursor.
    SupportPart* tail = firstOfType(selection, TailTip);
    if (!tail || ViewStatePort::instance()->hoveredFaceIndex < 0)
        return;
    SupportPart* ball = firstOfType(selection, TailBall);
    QVector3D point, normal;
    bool snapped = false;
    if (!dragCursorPoint_(point, normal, snapped))
        return;
    const QVector3D u = (tail->end - point).normalized();
    QVector3D ballFrom, ballTo, start;
    if (ball) {
        const float c = tailContactOffset;
        ballFrom = point - u * c;
        // The length comes from the old ball's ends, so the ball keeps its size whatever the panel
        // says now.
        ballTo = point + u * (ball->start.distanceToPoint(ball->end) - c);
        start = (ballFrom + ballTo) / 2.0f;
    } else {
        // Without a ball the depth comes from the panel's current value. With 0.3, a contact at z
        // 5 and the tail's end above it, the start is at z 4.7.
        start = point - u * float(SupportPara::getInstance()->supportTailTouchDepth);
    }
    std::vector<SupportPart*> made;
    SupportPart* newTail = addPart(TailTip, start, tail->end, true, tail->sizeStart, tail->sizeEnd);
    if (!newTail)
        return;
    newTail->touchDepthStart = tail->touchDepthStart;
    made.push_back(newTail);
    if (ball) {
        if (SupportPart* newBall = addPart(TailBall, ballFrom, ballTo, true, ball->sizeStart, ball->sizeEnd))
            made.push_back(newBall);
    }
    takeOutForDrag_(std::vector<SupportPart*>(selection.begin(), selection.end()));
    selectDragResult_(made);
    editParts = made;
    SupportSetPort::instance()->highlightParts = made;
}

// ---------------------------------------------------- slanted pillar end

void SupportGroup::dragBranchEnd()
{
    // Only the first selected part is moved, and it needs the host pillar, whose ends limit the
    // movement.
    SupportPart* branch = selection.isEmpty() ? nullptr : selection.first();
    if (!branch || branch->type != Pillar || !branchHost)
        return;
    QVector3D delta, hit;
    if (!dragPlaneDelta(delta, hit))
        return;
    QVector3D start = branch->start, end = branch->end;
    // A reference to one of the two copies: only this end changes, and only in height, while the
    // old pillar stays unchanged until it is replaced.
    QVector3D& moving = branchEndIsEnd ? end : start;
    // The end stays on its host, 0.01 inside the host's ends.
    const float low = branchHost->end.z() + 0.01f;
    const float high = branchHost->start.z() - 0.01f;
    // On a host from z 20 to z 0, an end at 19.5 moved up by 2 stops at 19.99. A host shorter than
    // 0.02 leaves low above high, which std::clamp does not allow, so the middle is taken.
    moving.setZ(low <= high ? std::clamp(moving.z() + delta.z(), low, high) : (low + high) / 2.0f);
    SupportPart* moved = addPart(Pillar, start, end, true, branch->sizeStart, branch->sizeEnd);
    if (!moved)
        return;
    moved->tiltAngle = tiltFromVertical(start, end);
    takeOutForDrag_(std::vector<SupportPart*>(selection.begin(), selection.end()));
    selectDragResult_({moved});
    editParts = {moved};
    // The pillar has already taken up this movement, so the next step has to measure from here;
    // otherwise it would be added again.
    dragAnchor = hit;
}

// ------------------------------------------------------ small pillar end

void SupportGroup::dragSmallPillarEnd()
{
    // The pointer may outlive its part, so membership is checked before it is used.
    if (!smallPillar || !parts.contains(smallPillar))
        return;
    if (selection.size() == 3) {
        // Picked with both its joints: picked again, so that only the end
        // nearer the cursor moves.
        SupportPart* pillar = smallPillar;
        unhighlightSelection(true);
        selectSmallPillarChain(selection, pillar, false);
    }
    const ViewStatePort* view = ViewStatePort::instance();
    QVector3D point, normal;
    bool snapped = false;
    if (!dragCursorPoint_(point, normal, snapped))
        return;
    bool onPillar = false;
    if (view->hoveredFaceIndex < 0) {
        const int hovered = view->hoveredSupportIndex;
        if (hovered < 0 || hovered >= parts.size())
            return;
        const SupportPart* under = parts[hovered];
        // Off the model the free end may only go to another vertical pillar, and only if the
        // anchored end is not on one already.
        if (pointOnVerticalPillar(smallPillarAnchor) || selection.contains(const_cast<SupportPart*>(under))
            || !isVerticalPillar(under))
            return;
        // The end goes onto the pillar's axis and stays between its ends. For a pillar at (3, 4)
        // from z 10 to z 0, a cursor at z 12 gives (3, 4, 10).
        point = QVector3D(under->start.x(), under->start.y(), std::clamp(point.z(), under->end.z(), under->start.z()));
        onPillar = true;
    }
    const QVector3D u = (smallPillarAnchor - point).normalized();
    const float r = smallPillar->sizeStart;
    // On a model the end stands back from the surface so that a joint of radius r sinks in by just
    // the offset: with r 0.5 and offset 0.1 the centre is 0.4 away. On a pillar it lies on the
    // axis itself.
    const QVector3D freeEnd = onPillar ? point : point - u * smallPillarContactOffset + u * r;
    // Tested before anything is changed, so a blocked step leaves the old pillar in place. Without
    // an engine there is no such test.
    if (engine && engine->smallPillarCollides(freeEnd, smallPillarAnchor, r))
        return;

    std::vector<SupportPart*> old = {smallPillar};
    if (smallPillarJoint)
        old.push_back(smallPillarJoint);
    const bool withJoint = smallPillarJoint != nullptr;
    {
        // Only the small pillar and its joint are replaced; the rest of the
        // picked chain stays where it is.
        QMutexLocker lock(&mutex);
        // Done here for the whole chain because takeOutForDrag_ is given only the replaced parts
        // and would leave the others highlighted.
        for (SupportPart* p : qAsConst(selection))
            p->clearHighlight();
        selection.clear();
    }
    std::vector<SupportPart*> made;
    SupportPart* joint = nullptr;
    if (withJoint) {
        joint = addPart(Joint, freeEnd + u * r, freeEnd - u * r, true, r, r);
        if (joint)
            made.push_back(joint);
    }
    // A small pillar is stored with its higher end as start, so the ends swap when the free end is
    // dragged below the anchor.
    const bool freeEndHigher = freeEnd.z() >= smallPillarAnchor.z();
    SupportPart* pillar = addPart(SmallPillar, freeEndHigher ? freeEnd : smallPillarAnchor,
                                  freeEndHigher ? smallPillarAnchor : freeEnd, true, r, r);
    if (!pillar) {
        // The old pillar is still in the group at this point; only the joint just made has to go
        // again.
        removeParts(made, true);
        return;
    }
    ModelContact contact;
    contact.point = point;
    // The direction of the pillar is stored here, not the normal of the surface.
    contact.normal = u;
    const float depth = float(SupportPara::getInstance()->supportMiddleSmallPillarUpperContactDepth);
    contact.clearance = engine ? float(engine->rayHitDistance(depth, point, -u)) : depth;
    pillar->setModelContact(contact);
    made.insert(made.begin() + (joint ? 1 : 0), pillar);
    takeOutForDrag_(old);
    selectDragResult_(made);
    // The next step begins from these members. Left on the old pillar, they would fail the
    // membership check and the drag would stop.
    smallPillar = pillar;
    smallPillarJoint = joint;
    editParts = made;
    SupportSetPort::instance()->highlightParts = made;
}
