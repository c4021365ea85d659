// Picking joints, slanted pillars, tapered flat bars and single parts for
// editing in the "edit" state. A joint is tried as the hub atop a pillar,
// then as the joint tail tips meet, then as the end of a small pillar.
#include "support/SupportGroup.h"

#include <algorithm>
#include <cmath>

#include "core/SupportSetPort.h"
#include "core/ViewStatePort.h"
#include "core/printerHelper.h"
#include "support/SupportEditPicking.h"
#include "support/SupportEngine.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"

using namespace SupportEditPicking;

namespace {

bool isFlatBar(const SupportPart* part)
{
    return part->type == FlatBarMinus || part->type == FlatBarPlus;
}

float taper(const SupportPart* bar)
{
    return std::fabs(bar->sizeStart - bar->sizeEnd);
}

// Index into straightFlatBars and taperedFlatBars: 0 for FlatBarMinus, 1 for FlatBarPlus. Callers
// check isFlatBar first, as any other type would land in slot 1.
int barSlot(const SupportPart* bar)
{
    return bar->type == FlatBarMinus ? 0 : 1;
}

} // namespace

bool SupportGroup::selectHubJoint(SupportPart* joint)
{
    if (!joint)
        joint = hoveredPart();
    if (!joint || joint->type != Joint)
        return false;
    const QVector3D c = centreOf(joint);
    hubTips.clear();
    for (SupportPart* q : qAsConst(parts))
        if (q->type == TopTip && within(q->end, c, tolerance2))
            hubTips.push_back(q);
    SupportPart* pillar = nullptr;
    // The pillar must be vertical and have its start, the upper end, at the joint's centre. It is
    // not appended to the selection here; dragHubJoint reads it from hubPillar.
    for (SupportPart* q : qAsConst(parts))
        if (q->type == Pillar && withinXY(q->start, q->end, tolerance) && within(q->start, c, tolerance2)) {
            pillar = q;
            break;
        }
    if (!pillar)
        return false;
    hubPillar = pillar;
    appendHighlighted(selection, joint);
    dragAnchor = ViewStatePort::instance()->pickPoint;
    std::vector<SupportPart*> branches;
    gatherPillarBranches(pillar, selection, branches);
    for (SupportPart* q : branches)
        selection.append(q);
    const float hubHeight = pillar->start.z();
    braceStartHeight = highestLevelApartFrom(branchLevels, hubHeight);
    branchTopLevel = braceStartHeight;
    branchTopFollows.assign(branchLevels.size(), false);
    // dragHubJoint reads these flags: with the hub at 20, a branch at 19.995 moves along with it,
    // while one at 19.9 keeps its height until the hub drops below it.
    for (size_t i = 0; i < branchLevels.size(); ++i)
        branchTopFollows[i] = std::fabs(branchLevels[i] - hubHeight) <= 0.01f;
    // A hub moves up and down only: the gizmo offers its vertical arrow.
    SupportSetPort* editor = SupportSetPort::instance();
    editor->setGizmoJoint(joint, this);
    editor->showMoveGizmo(toWorld(this, c), 2);
    finishPick(6);
    return true;
}

bool SupportGroup::selectTailJoint(SupportPart* joint)
{
    if (!joint)
        joint = hoveredPart();
    if (!joint || joint->type != Joint)
        return false;
    const QVector3D c = centreOf(joint);
    // Marks where this pick begins in the selection, so that a failed pick can be cut off again
    // and the joint can be put in front of the tails. The result is joint, tails, pillar,
    // branches, the order dragTailJoint reads.
    const int first = selection.size();
    for (SupportPart* q : qAsConst(parts))
        if (q->type == TailTip && within(q->end, c, tolerance))
            selection.append(q);
    if (selection.size() == first)
        return false;
    SupportPart* pillar = nullptr;
    for (SupportPart* q : qAsConst(parts))
        if (q->type == Pillar && withinXY(q->start, q->end, tolerance) && within(q->end, c, tolerance)) {
            pillar = q;
            break;
        }
    if (!pillar) {
        // The next joint picker starts from a clean selection: keeping the
        // tails here would list the joint twice once it picks it.
        selection.resize(first);
        return false;
    }
    joint->setHighlighted(-1);
    selection.insert(first, joint);
    selection.append(pillar);
    std::vector<SupportPart*> branches;
    gatherPillarBranches(pillar, selection, branches);
    for (SupportPart* q : branches)
        selection.append(q);
    dragAnchor = ViewStatePort::instance()->pickPoint;
    finishPick(9);
    return true;
}

bool SupportGroup::selectSmallPillarJoint(SupportPart* joint)
{
    if (!joint)
        joint = hoveredPart();
    if (!joint || joint->type != Joint)
        return false;
    const QVector3D c = centreOf(joint);
    SupportPart* pillar = nullptr;
    for (SupportPart* q : qAsConst(parts)) {
        if (q->type != SmallPillar)
            continue;
        // Either end of the small pillar may lie at the joint; the opposite end becomes the
        // anchor.
        if (within(q->start, c, tolerance)) {
            pillar = q;
            smallPillarAnchor = q->end;
            break;
        }
        if (within(q->end, c, tolerance)) {
            pillar = q;
            smallPillarAnchor = q->start;
            break;
        }
    }
    if (!pillar)
        return false;
    smallPillar = pillar;
    smallPillarJoint = joint;
    const float upperDepth = float(SupportPara::getInstance()->supportMiddleSmallPillarUpperContactDepth);
    smallPillarContactOffset = upperDepth;
    if (smallPillarAnchor.z() < c.z() && engine) {
        // The joint hangs under the model: its contact depth is where the
        // nearest model triangle really is.
        float distance = upperDepth;
        bool outside = false;
        // With sizeStart 0.5 and a distance of 0.2, the depth is 0.3 when the centre is outside
        // the model and 0.7 when it is inside. Outside, the difference is held at 0.01 or more, so
        // a joint that does not reach the surface gets no negative depth. If no triangle is found,
        // the configured depth stays.
        if (engine->collectTrianglesNear(c, distance, outside))
            smallPillarContactOffset =
                outside ? std::max(joint->sizeStart - distance, 0.01f) : distance + joint->sizeStart;
    }
    appendHighlighted(selection, joint);
    selection.append(pillar);
    finishPick(11);
    return true;
}

bool SupportGroup::selectBranchEnd()
{
    SupportPart* slanted = hoveredPart();
    if (!slanted || slanted->type != Pillar || isVerticalPillar(slanted))
        return false;
    QVector3D cursor, normal;
    if (!cursorSurfacePoint(cursor, normal))
        cursor = hoverPointInModelFrame(this);
    // The end nearer to the cursor is the one picked; a tie goes to the end rather than the start.
    branchEndIsEnd = printerHelper::manhattanDistance3f(cursor, slanted->end)
                     <= printerHelper::manhattanDistance3f(cursor, slanted->start);
    const QVector3D& e = branchEndIsEnd ? slanted->end : slanted->start;
    branchHost = nullptr;
    // The host is a vertical pillar that the picked end touches strictly between its two ends. On
    // a host from z 30 down to 0, an end at 29 qualifies and one at exactly 30 does not.
    for (SupportPart* q : qAsConst(parts))
        if (q != slanted && q->type == Pillar && manhattanXY(q->start, q->end) < 0.002 && withinXY(q->start, e, 0.002)
            && q->end.z() < e.z() && e.z() < q->start.z()) {
            branchHost = q;
            break;
        }
    if (!branchHost)
        return false;
    appendHighlighted(selection, slanted);
    dragAnchor = ViewStatePort::instance()->pickPoint;
    finishPick(14);
    return true;
}

bool SupportGroup::selectFlatBars()
{
    straightFlatBars[0] = straightFlatBars[1] = nullptr;
    taperedFlatBars[0] = taperedFlatBars[1] = nullptr;
    SupportPart* bar = hoveredPart();
    if (!bar || !isFlatBar(bar) || !(taper(bar) > 0.01f))
        return false;
    const int first = selection.size();
    selection.append(bar);
    // A bar of the other type with the same start and end is picked along with the hovered one; if
    // there is none, the pick still goes on.
    const int otherType = bar->type == FlatBarMinus ? FlatBarPlus : FlatBarMinus;
    for (SupportPart* q : qAsConst(parts))
        if (q->type == otherType && within(q->start, bar->start, 0.01) && within(q->end, bar->end, 0.01)) {
            selection.append(q);
            break;
        }
    // Finds the bars of constant size that continue from the hovered bar's end. When that bar's
    // start is its higher end they are matched by their start, otherwise by their end. The first
    // match of each type is kept.
    const bool up = bar->start.z() > bar->end.z();
    for (SupportPart* q : qAsConst(parts)) {
        if (!isFlatBar(q) || taper(q) > 0.001f)
            continue;
        if (within(up ? q->start : q->end, bar->end, 0.01) && !straightFlatBars[barSlot(q)])
            straightFlatBars[barSlot(q)] = q;
    }
    // Steps over the straight bar to its other end, where the next tapered bar has to start. If
    // there is no straight FlatBarMinus, the search runs at the hovered bar's own end.
    QVector3D next = bar->end;
    if (const SupportPart* straight = straightFlatBars[0])
        next = up ? straight->end : straight->start;
    for (SupportPart* q : qAsConst(parts)) {
        if (!isFlatBar(q) || taper(q) < 0.001f)
            continue;
        if (within(q->start, next, 0.01) && !taperedFlatBars[barSlot(q)])
            taperedFlatBars[barSlot(q)] = q;
    }
    // A tapered FlatBarMinus on the far side is required; without it the bars added above are
    // taken off the selection again and the pick fails.
    if (!taperedFlatBars[0]) {
        selection.resize(first);
        return false;
    }
    for (SupportPart* q : qAsConst(selection))
        q->setHighlighted(-1);
    finishPick(10);
    return true;
}

void SupportGroup::selectSinglePart()
{
    // With nothing under the cursor, the parts already selected are still highlighted and a redraw
    // is requested.
    if (SupportPart* part = hoveredPart())
        selection.append(part);
    for (SupportPart* q : qAsConst(selection))
        q->setHighlighted(-1);
    emit ViewStatePort::instance()->updateRequestSig();
}
