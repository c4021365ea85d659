// Picking the chain of parts a press in the "edit" state starts a drag on:
// tips with their contact balls, vertical pillars with what hangs from them,
// feet, bases and small pillars. Each selector stores the values the drag
// needs, shows the picked support's sizes in the parameter panel and sets
// the edit kind. Also the small undo helpers around edits.
#include "support/SupportGroup.h"

#include <QMutexLocker>

#include <cmath>

#include "core/Model.h"
#include "core/SupportSetPort.h"
#include "core/SupportUndoRecord.h"
#include "core/ViewStatePort.h"
#include "core/printerHelper.h"
#include "support/SupportEditPicking.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"

using namespace SupportEditPicking;

namespace {

// Where the tip's contact end lies below the model surface along its axis:
// the stored depth, else what the model hit says, else the default; the
// result is stored in the tip so that the next press does not measure.
float contactOffset(const SupportGroup* group, SupportPart* tip, const SupportPart* ball, float fallback)
{
    // Zero stands for "not measured yet", so a tip whose offset comes out as exactly 0 goes
    // through the model hit again on the next press.
    if (tip->touchDepthStart != 0.0f)
        return tip->touchDepthStart;
    // The axis direction points from the tip's inner end out to its contact end. With a ball of
    // radius 0.4 and a vertical tip from z 7 up to z 10, the query below starts at z 10.4, the far
    // side of the ball, and aims back at the tip's centre.
    const QVector3D u = (tip->start - tip->end).normalized();
    const QVector3D from = ball ? tip->start + u * ball->sizeStart : tip->start;
    const float radius = ball ? ball->sizeStart : tip->sizeStart;
    float offset = fallback;
    QVector3D hit;
    float distance = 0.0f;
    // The hit distance goes into its own variable, so a query without a hit leaves the fallback in
    // place.
    if (group->findModelHit(from, centreOf(tip), radius, hit, distance))
        offset = distance;
    tip->touchDepthStart = offset;
    return offset;
}

// The ball of the given type centred at the tip's contact end: within the
// ball's own radius, the nearest by Manhattan distance.
SupportPart* ballAtTip(const QList<SupportPart*>& parts, int ballType, const SupportPart* tip)
{
    SupportPart* best = nullptr;
    double bestDistance = 0.0;
    for (SupportPart* q : parts) {
        // The limit is each candidate's own radius, so a large ball can match from further away
        // than a small one.
        if (q->type != ballType || !within(centreOf(q), tip->start, q->sizeStart))
            continue;
        const double d = printerHelper::manhattanDistance3f(centreOf(q), tip->start);
        // Testing for an empty best first keeps the initial 0.0 out of the comparison. On equal
        // distances the earlier entry in the list stays.
        if (!best || d < bestDistance) {
            best = q;
            bestDistance = d;
        }
    }
    return best;
}

// The tip of the given type whose contact end lies inside the ball.
SupportPart* tipInBall(const QList<SupportPart*>& parts, int tipType, const SupportPart* ball)
{
    SupportPart* best = nullptr;
    double bestDistance = 0.0;
    const QVector3D c = centreOf(ball);
    for (SupportPart* q : parts) {
        // Here the given ball sets the reach for every candidate tip, the mirror image of the
        // search from tip to ball.
        if (q->type != tipType || !within(q->start, c, ball->sizeStart))
            continue;
        const double d = printerHelper::manhattanDistance3f(q->start, c);
        if (!best || d < bestDistance) {
            best = q;
            bestDistance = d;
        }
    }
    return best;
}

bool loadsInThisState()
{
    return SupportSetPort::instance()->editorState() == QLatin1String("edit");
}

// Parts store radii while the panel shows diameters, hence the doubling: a sizeStart of 0.2 is
// shown as 0.4. Each value is set before its notify signal goes out, so a listener reads the new
// number. Without a ball the panel keeps its previous touch diameter.
void loadTipValues(const SupportPart* tip, const SupportPart* ball, float offset)
{
    SupportPara* para = SupportPara::getInstance();
    para->set_supportTipUpDiameter(2.0f * tip->sizeStart);
    emit para->supportTipUpDiameter_Notify();
    para->set_supportTipDownDiameter(2.0f * tip->sizeEnd);
    emit para->supportTipDownDiameter_Notify();
    if (ball) {
        para->set_supportTouchTipDiameter(2.0f * ball->sizeStart);
        emit para->supportTouchTipDiameter_Notify();
    }
    para->set_supportTipTouchDepth(offset);
    emit para->supportTipTouchDepth_Notify();
}

void previewTipsOf(const QVector<SupportPart*>& chain, int tipType, int ballType)
{
    // This is a reference to the editor's own list, so clearing it drops the previous preview even
    // when the chain has no tip or ball to put in its place. The list borrows the pointers from
    // the group.
    std::vector<SupportPart*>& preview = SupportSetPort::instance()->highlightParts;
    preview.clear();
    for (SupportPart* q : chain)
        if (q->type == tipType || q->type == ballType)
            preview.push_back(q);
}

} // namespace

// Appends to the chain and reports whether a tip was found. A press on a ball needs its tip, while
// a tip may stand without a ball. Whichever branch ran, the contact offset is worked out
// afterwards from the tip and ball it left, so a new branch has to set both.
bool SupportGroup::selectTopTipChain(QVector<SupportPart*>& chain, SupportPart* from, bool load, bool refreshPreview)
{
    SupportSetPort* editor = SupportSetPort::instance();
    // These resets come before the first return, so a press that picks nothing still drops the old
    // suggestion and the drag skip.
    editor->resetNearestSuggestedPoint();
    dragSkip = 0;
    SupportPart* pressed = from ? from : hoveredPart();
    if (!pressed)
        return false;
    SupportPart* tip = nullptr;
    SupportPart* ball = nullptr;
    if (viewFromBelow) {
        // Seen from below the user cannot tell tip from tree: the whole
        // connected support is picked.
        QVector<SupportPart*> structure;
        // The walk highlights what it collects and passes over parts already highlighted. Pressing
        // a part that still carries a highlight therefore finds no tip and ends in the return
        // below.
        collectConnectedParts(pressed, structure);
        chain += structure;
        for (SupportPart* q : qAsConst(structure)) {
            if (q->type == TopTip)
                tip = q;
            else if (q->type == TopBall)
                ball = q;
        }
        if (!tip)
            return false;
        if (load && loadsInThisState()) {
            SupportPara* para = SupportPara::getInstance();
            for (SupportPart* q : qAsConst(structure)) {
                if (q->type == TopTip) {
                    para->set_supportTipLength(q->start.distanceToPoint(q->end));
                    emit para->supportTipLength_Notify();
                } else if (isVerticalPillar(q)) {
                    para->set_supportMiddleDiameter(2.0f * q->sizeStart);
                    emit para->supportMiddleDiameter_Notify();
                }
            }
        }
    } else if (pressed->type == TopBall) {
        ball = pressed;
        tip = tipInBall(parts, TopTip, ball);
        if (!tip)
            return false;
        appendHighlighted(chain, tip);
        appendHighlighted(chain, ball);
    } else if (pressed->type == TopTip) {
        tip = pressed;
        ball = ballAtTip(parts, TopBall, tip);
        appendHighlighted(chain, tip);
        if (ball)
            appendHighlighted(chain, ball);
    } else {
        return false;
    }
    // The panel value is only a starting point and the editor's remembered depth is asked for
    // before it is used. The two small pillar depths are there to complete the call and are not
    // read here.
    float remembered = float(SupportPara::getInstance()->supportTipTouchDepth);
    float smallUpper = 0.0f, smallLower = 0.0f;
    editor->rememberedContactDepths(remembered, smallUpper, smallLower);
    tipContactOffset = contactOffset(this, tip, ball, remembered);
    if (load && loadsInThisState())
        loadTipValues(tip, ball, tipContactOffset);
    // The preview is filtered from the whole chain, so it has to wait until the tip and ball are
    // in it. Entries the caller had put there beforehand are considered too.
    if (refreshPreview)
        previewTipsOf(chain, TopTip, TopBall);
    finishPick(1);
    return true;
}

// Works like the top tip pick without the view from below, and also keeps the tip's two radii for
// the drag. The fallback depth comes straight from the panel's tail value.
bool SupportGroup::selectTailTipChain(QVector<SupportPart*>& chain, SupportPart* from, bool load,
                                      bool refreshPreview)
{
    SupportPart* pressed = from ? from : hoveredPart();
    if (!pressed)
        return false;
    SupportPart* tip = nullptr;
    SupportPart* ball = nullptr;
    if (pressed->type == TailBall) {
        ball = pressed;
        tip = tipInBall(parts, TailTip, ball);
        if (!tip)
            return false;
        appendHighlighted(chain, tip);
        appendHighlighted(chain, ball);
    } else if (pressed->type == TailTip) {
        tip = pressed;
        ball = ballAtTip(parts, TailBall, tip);
        appendHighlighted(chain, tip);
        if (ball)
            appendHighlighted(chain, ball);
    } else {
        return false;
    }
    rememberedTipUpRadius = tip->sizeStart;
    rememberedTipDownRadius = tip->sizeEnd;
    tipUpRadiusFound = tipDownRadiusFound = true;
    tailContactOffset = contactOffset(this, tip, ball, float(SupportPara::getInstance()->supportTailTouchDepth));
    // The panel has no tail page: a tail shows in the tip values.
    if (load && loadsInThisState())
        loadTipValues(tip, ball, tailContactOffset);
    if (refreshPreview)
        previewTipsOf(chain, TailTip, TailBall);
    finishPick(2);
    return true;
}

// The chain starts with the pillar itself, and the base and foot selectors rely on finding it at
// the index where they began. What the pillar stands on is settled before branches and top tips
// are added, because a pillar without footing is rejected. On failure the chain is as long as it
// was on entry.
bool SupportGroup::selectPillarChain(QVector<SupportPart*>& chain, SupportPart* from, bool load)
{
    SupportPart* pillar = from ? from : hoveredPart();
    if (!pillar || !isVerticalPillar(pillar))
        return false;
    // The caller may pass a chain that already holds parts. This index marks where the pick
    // begins, both for undoing it and for limiting the highlight search.
    const int first = chain.size();
    chain.append(pillar);
    SupportPart* foot = nullptr;
    SupportPart* bottomJoint = nullptr;
    std::vector<SupportPart*> tails;
    standsOnPlatform = false;
    for (SupportPart* q : qAsConst(parts)) {
        if (q == pillar)
            continue;
        // A base counts as the foot when the pillar stands directly on it, so both kinds are
        // matched by their upper end.
        if ((q->type == PillarFoot || q->type == Base) && within(q->start, pillar->end, 0.1)) {
            foot = q;
            standsOnPlatform = true;
        } else if (q->type == TailTip && within(q->end, pillar->end, 0.1)) {
            rememberedTipUpRadius = q->sizeStart;
            rememberedTipDownRadius = q->sizeEnd;
            tipUpRadiusFound = tipDownRadiusFound = true;
            standsOnPlatform = false;
            tails.push_back(q);
        } else if (q->type == Joint && within(centreOf(q), pillar->end, 0.002)) {
            bottomJoint = q;
        } else if (q->type == SmallPillar) {
            // The else keeps a small pillar with both ends on this pillar from being appended
            // twice. The joint is looked up at the end that matched, within 0.002.
            if (pointOnPillar(q->start, pillar)) {
                chain.append(q);
                if (SupportPart* j = jointAt(parts, q->start, 0.002))
                    chain.append(j);
            } else if (pointOnPillar(q->end, pillar)) {
                chain.append(q);
                if (SupportPart* j = jointAt(parts, q->end, 0.002))
                    chain.append(j);
            }
        }
    }
    if (foot) {
        chain.append(foot);
        // Only a pillar foot can have a base below it here; when the foot is itself a base, the
        // chain already reaches the bottom.
        if (foot->type == PillarFoot)
            for (SupportPart* q : qAsConst(parts))
                if (q->type == Base && within(q->start, foot->end, 0.1)) {
                    chain.append(q);
                    break;
                }
    } else if (tails.empty()) {
        // A pillar ending in the air is no support one could move. Drop
        // everything this pick appended, not only its last entry, so that
        // no half chain stays selected.
        const float raft = float(SupportPara::getInstance()->raftThickness);
        // With the platform at 0 and a raft of 1.0, a pillar ending at z 1.05 lies below the limit
        // of 1.1 and counts as standing, while one ending at z 1.2 is rejected.
        if (!(pillar->end.z() < platformHeight(this) + raft + 0.1f)) {
            // No part has been highlighted yet at this point, so shortening the list is enough to
            // take the parts back out.
            chain.resize(first);
            return false;
        }
        standsOnPlatform = true;
    }
    if (bottomJoint)
        chain.append(bottomJoint);
    for (SupportPart* tail : tails) {
        chain.append(tail);
        // The ball is searched within the tail tip's own radius around its contact end, and its
        // radius is kept for the drag. One ball is taken for each tail.
        for (SupportPart* q : qAsConst(parts))
            if (q->type == TailBall && within(centreOf(q), tail->start, tail->sizeStart)) {
                chain.append(q);
                rememberedTailBallRadius = q->sizeStart;
                tailBallRadiusFound = true;
                break;
            }
    }
    std::vector<SupportPart*> branches;
    // Branches go into a list of their own first, so the chain is not extended by this function
    // while they are being gathered.
    gatherPillarBranches(pillar, chain, branches);
    for (SupportPart* q : branches)
        chain.append(q);
    braceStartHeight = highestLevelApartFrom(branchLevels, pillar->start.z());
    const float t = tolerance;
    for (SupportPart* q : qAsConst(parts)) {
        if (q->type == TopTip) {
            // A tip may sit on the top end or anywhere along the shaft. For a pillar at x 5, y 5
            // from z 20 down to z 2, a tip ending at (5, 5, 12) is taken through the axis test,
            // but one ending at (5.002, 5, 12) is not, since 0.002 exceeds the 0.001 allowed
            // sideways.
            const bool atTop = within(q->end, pillar->start, t);
            const bool alongAxis = std::fabs(q->end.x() - pillar->start.x()) + std::fabs(q->end.y() - pillar->start.y())
                                       <= 0.001f
                                   && q->end.z() > pillar->end.z() - 0.001f && q->end.z() < pillar->start.z() + 0.001f;
            if (atTop || alongAxis)
                chain.append(q);
        } else if (q->type == Joint && within(centreOf(q), pillar->start, 0.001)) {
            chain.append(q);
        }
    }
    // The picked pillar is the entry at this index, so the loop highlights it and stops before
    // reaching other vertical pillars in the chain.
    for (int i = first; i < chain.size(); ++i)
        if (isVerticalPillar(chain[i])) {
            chain[i]->setHighlighted(-1);
            break;
        }
    dragAnchor = ViewStatePort::instance()->pickPoint;
    // Needs a tail tip and a cursor above the middle of the pillar. With tails and a pillar from z
    // 20 to z 2 the middle is z 11: a press at z 15 sets the flag and one at z 6 does not. The
    // anchor above keeps the raw pick point, whereas this test uses the model frame.
    keepPillarHeights = !tails.empty() && hoverPointInModelFrame(this).z() > (pillar->start.z() + pillar->end.z()) / 2.0f;
    if (load) {
        SupportPara* para = SupportPara::getInstance();
        para->set_supportMiddleDiameter(2.0f * pillar->sizeStart);
        emit para->supportMiddleDiameter_Notify();
    }
    finishPick(3);
    return true;
}

// Finds the pillar above the base and lets the pillar pick build the chain, then moves the
// emphasis to the base. A false return leaves the chain as the caller passed it, because the
// pillar pick takes back its own entries.
bool SupportGroup::selectBaseChain(QVector<SupportPart*>& chain, SupportPart* from, bool load)
{
    SupportPart* base = from ? from : hoveredPart();
    if (!base || base->type != Base)
        return false;
    // Without a foot the pillar is expected on top of the base. With a base top at z 1 and a foot
    // from z 3 down to z 1, the search height becomes z 3.
    QVector3D above = base->start;
    for (const SupportPart* q : qAsConst(parts))
        if (q->type == PillarFoot && within(q->end, base->start, 0.1)) {
            above = q->start;
            break;
        }
    SupportPart* pillar = verticalPillarEndingAt(parts, above);
    const int first = chain.size();
    if (!pillar || !selectPillarChain(chain, pillar, load))
        return false;
    if (load) {
        // The pillar pick has just highlighted its first entry, the pillar. It is released so that
        // the base can show the highlight instead; without loading, the pillar keeps it.
        chain[first]->clearHighlight();
        SupportPara* para = SupportPara::getInstance();
        // Thickness is the height between the two ends: a base from z 1.0 down to z 0.2 shows 0.8.
        // The diameter comes from the lower end's radius.
        para->set_supportBottomThickness(base->start.z() - base->end.z());
        emit para->supportBottomThickness_Notify();
        para->set_supportBottomDiameter(2.0f * base->sizeEnd);
        emit para->supportBottomDiameter_Notify();
    }
    highlightFirstOfType(chain, first, Base);
    // The pillar pick has already finished as kind 3, so this call has to come after it for the
    // press to end as kind 4.
    finishPick(4);
    return true;
}

bool SupportGroup::selectPillarFootChain(QVector<SupportPart*>& chain, SupportPart* from, bool load)
{
    SupportPart* foot = from ? from : hoveredPart();
    if (!foot || foot->type != PillarFoot)
        return false;
    // A foot touches its pillar directly, so its upper end is the search point and no intermediate
    // part has to be looked up.
    SupportPart* pillar = verticalPillarEndingAt(parts, foot->start);
    const int first = chain.size();
    if (!pillar || !selectPillarChain(chain, pillar, load))
        return false;
    if (load)
        chain[first]->clearHighlight();
    highlightFirstOfType(chain, first, PillarFoot);
    finishPick(5);
    return true;
}

// Picks a small pillar with the joints at its ends, decides which end the drag moves, and makes
// sure both contact depths are known before they are copied for the drag and the panel. Either
// joint may be absent.
bool SupportGroup::selectSmallPillarChain(QVector<SupportPart*>& chain, SupportPart* from, bool load)
{
    SupportPart* pillar = from ? from : hoveredPart();
    if (!pillar || pillar->type != SmallPillar)
        return false;
    SupportPart* upperJoint = nullptr;
    SupportPart* lowerJoint = nullptr;
    for (SupportPart* q : qAsConst(parts)) {
        if (q->type != Joint)
            continue;
        // These are two separate tests, so one joint may serve both ends of a very short pillar.
        if (within(centreOf(q), pillar->start, tolerance))
            upperJoint = q;
        if (within(centreOf(q), pillar->end, tolerance))
            lowerJoint = q;
    }
    const int first = chain.size();
    chain.append(pillar);
    if (upperJoint)
        chain.append(upperJoint);
    if (lowerJoint)
        chain.append(lowerJoint);
    for (int i = first; i < chain.size(); ++i)
        if (chain[i]->type == SmallPillar)
            chain[i]->setHighlighted(-1);
    // The end nearer the cursor is the one that moves.
    const QVector3D cursor = hoverPointInModelFrame(this);
    // Squared distances are enough for the comparison. With ends at z 10 and z 4 and the cursor on
    // the axis at z 8, 4 is less than 16, so the upper joint moves and the anchor stays at z 4. A
    // tie goes to the lower end.
    if ((cursor - pillar->start).lengthSquared() < (cursor - pillar->end).lengthSquared()) {
        // The joint may be null here, when nothing sits at the moving end.
        smallPillarJoint = upperJoint;
        smallPillarAnchor = pillar->end;
    } else {
        smallPillarJoint = lowerJoint;
        smallPillarAnchor = pillar->start;
    }
    smallPillar = pillar;
    // One missing depth is enough to measure both ends, and both stored values are then replaced.
    if (pillar->touchDepthStart == 0.0f || pillar->touchDepthEnd == 0.0f) {
        SupportPara* para = SupportPara::getInstance();
        float tipDepth = 0.0f;
        float upper = float(para->supportMiddleSmallPillarUpperContactDepth);
        float lower = float(para->supportMiddleSmallPillarLowerContactDepth);
        SupportSetPort::instance()->rememberedContactDepths(tipDepth, upper, lower);
        const QVector3D u = (pillar->start - pillar->end).normalized();
        const QVector3D centre = centreOf(pillar);
        QVector3D hit;
        float distance = 0.0f;
        // Each query starts outside its own end, pushed out by the joint's radius, so the lower
        // one goes against the axis direction. Without a joint it starts at the bare end and uses
        // the pillar's radius. An end with no hit keeps its remembered depth.
        if (findModelHit(upperJoint ? pillar->start + u * upperJoint->sizeStart : pillar->start, centre,
                         upperJoint ? upperJoint->sizeStart : pillar->sizeStart, hit, distance))
            upper = distance;
        if (findModelHit(lowerJoint ? pillar->end - u * lowerJoint->sizeStart : pillar->end, centre,
                         lowerJoint ? lowerJoint->sizeStart : pillar->sizeStart, hit, distance))
            lower = distance;
        pillar->touchDepthStart = upper;
        pillar->touchDepthEnd = lower;
    }
    // Copied after the measurement above, so the drag works with the same depths the part stores.
    smallPillarContactOffset = pillar->touchDepthStart;
    smallPillarLowerContactOffset = pillar->touchDepthEnd;
    if (load && loadsInThisState()) {
        SupportPara* para = SupportPara::getInstance();
        para->set_supportMiddleSmallPillarDiameter(2.0f * pillar->sizeStart);
        emit para->supportMiddleSmallPillarDiameter_Notify();
        para->set_supportMiddleSmallPillarUpperContactDepth(pillar->touchDepthStart);
        emit para->supportMiddleSmallPillarUpperContactDepth_Notify();
        para->set_supportMiddleSmallPillarLowerContactDepth(pillar->touchDepthEnd);
        emit para->supportMiddleSmallPillarLowerContactDepth_Notify();
    }
    finishPick(11);
    return true;
}

// ------------------------------------------------------------ undo helpers

void SupportGroup::detachHighlightedParts(std::vector<std::vector<SupportPart*>>& out)
{
    // The selection is rebuilt from the highlight flags under the lock. Clearing the flags waits
    // for a second loop, since the first one still reads them. The parts stay in the group.
    QMutexLocker lock(&mutex);
    selection.clear();
    for (SupportPart* part : qAsConst(parts))
        if (part->isHighlighted())
            selection.append(part);
    for (SupportPart* part : qAsConst(selection))
        part->clearHighlight();
    // One entry is added per call even when nothing was highlighted, so entries match calls one to
    // one.
    out.emplace_back(selection.begin(), selection.end());
}

void SupportGroup::reselectParts(const std::vector<SupportPart*>& list)
{
    // The parts join the current selection instead of replacing it. The list must not contain
    // null, as each entry is dereferenced.
    QMutexLocker lock(&mutex);
    for (SupportPart* part : list) {
        part->setHighlighted(-1);
        selection.append(part);
    }
}
