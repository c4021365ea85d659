// Rebuilding picked supports with a changed parameter value. Parts are
// never changed in place: each affected part is replaced by a new one and
// the old one leaves the list alive, so that undo can put it back.
#include "support/SupportGroup.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>

#include "core/Model.h"
#include "support/RaftBuilder.h"
#include "support/SupportEditPicking.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"

using SupportEditPicking::centreOf;
using SupportEditPicking::platformHeight;

namespace {

// Most callers compare radii with this, so a diameter going from 2.0 to 2.001 moves the radius by
// 0.0005 and counts as no change. Touch depth and base thickness are compared directly.
const float unchanged = 0.001f;

bool isTip(const SupportPart* part)
{
    return part->type == TopTip || part->type == TailTip;
}

bool isBall(const SupportPart* part)
{
    return part->type == TopBall || part->type == TailBall;
}

// Chain order decides when several parts share the type; null means there is none, and callers
// must test for it.
SupportPart* firstInChain(const QVector<SupportPart*>& chain, int type)
{
    for (SupportPart* part : chain)
        if (part->type == type)
            return part;
    return nullptr;
}

// Takes a tip of either kind, so in a chain with both, the one nearer the front is edited.
SupportPart* firstTip(const QVector<SupportPart*>& chain)
{
    for (SupportPart* part : chain)
        if (isTip(part))
            return part;
    return nullptr;
}

// The contact ball that belongs to a tip of that kind.
SupportPart* ballFor(const QVector<SupportPart*>& chain, const SupportPart* tip)
{
    return firstInChain(chain, tip->type == TopTip ? TopBall : TailBall);
}

// From a tip's end towards its contact end.
QVector3D contactDirection(const SupportPart* tip)
{
    return (tip->start - tip->end).normalized();
}

// Tests x and y separately. Offsets of 0.0015 in both pass with t 0.002, while firstUprightPillar
// adds them to 0.003 and refuses the same pillar.
bool verticalWithin(const SupportPart* part, float t)
{
    return part->type == Pillar && std::fabs(part->start.x() - part->end.x()) <= t
           && std::fabs(part->start.y() - part->end.y()) <= t;
}

// The chain's picked pillar: vertical by the sum of its x and y offsets.
SupportPart* firstUprightPillar(const QVector<SupportPart*>& chain)
{
    for (SupportPart* part : chain)
        if (part->type == Pillar
            && std::fabs(part->start.x() - part->end.x()) + std::fabs(part->start.y() - part->end.y()) < 0.002f)
            return part;
    return nullptr;
}

// Takes the axis from the pillar's start alone, so it is meaningful only for a vertical pillar,
// with start as the upper end. Both ends reach t further.
bool onAxisOf(const QVector3D& p, const SupportPart* pillar, float t)
{
    return std::fabs(p.x() - pillar->start.x()) <= t && std::fabs(p.y() - pillar->start.y()) <= t
           && p.z() > pillar->end.z() - t && p.z() < pillar->start.z() + t;
}

} // namespace

// ----------------------------------------------------------------- helpers

void SupportGroup::takePlace_(QVector<SupportPart*>& chain, SupportPart* old, SupportPart* fresh, bool highlight)
{
    // The replacement must already exist in the group. The old part stays alive after this, and
    // callers go on reading its fields. If it is not in the chain, only the group and the undo
    // lists change.
    removedNow.push_back(old);
    removePart(old, false);
    const int at = chain.indexOf(old);
    if (at >= 0)
        chain[at] = fresh;
    addedNow.push_back(fresh);
    if (highlight)
        fresh->setHighlighted();
}

// Makes the new part before the old one is touched, so a null result means that the group, the
// chain and the undo lists are unchanged.
SupportPart* SupportGroup::replacePart_(QVector<SupportPart*>& chain, SupportPart* old, int type,
                                        const QVector3D& start, const QVector3D& end, float sizeStart,
                                        float sizeEnd, bool highlight)
{
    SupportPart* fresh = addPart(type, start, end, true, sizeStart, sizeEnd);
    if (fresh)
        takePlace_(chain, old, fresh, highlight);
    return fresh;
}

// Keeps the tip's type and its lower end; only the contact end, the sizes and the touch depth can
// differ. The remaining contact data is copied over by hand, and the tilt is worked out again
// because moving the start can turn the tip.
SupportPart* SupportGroup::replaceTip_(QVector<SupportPart*>& chain, SupportPart* old, const QVector3D& start,
                                       float sizeStart, float sizeEnd, float touchDepth)
{
    SupportPart* tip = replacePart_(chain, old, old->type, start, old->end, sizeStart, sizeEnd, true);
    if (!tip)
        return nullptr;
    tip->touchDepthStart = touchDepth;
    tip->touchDepthEnd = old->touchDepthEnd;
    tip->contact = old->contact;
    tip->contactValid = old->contactValid;
    tip->contactFailed = old->contactFailed;
    // Clamping keeps a z just above 1 from rounding out of the range of acos, which would give
    // NaN. A z of 0.5 gives 60 degrees, and a direction pointing downwards counts as 90.
    const float z = std::clamp(contactDirection(tip).z(), 0.0f, 1.0f);
    tip->tiltAngle = float(std::acos(double(z)) * 180.0 / 3.141592653589793);
    return tip;
}

// Returns the first match in the order of the group's parts, which may be the very pillar being
// edited; callers have to tell them apart.
SupportPart* SupportGroup::verticalPillarAround_(const QVector3D& p, float t) const
{
    for (SupportPart* part : parts)
        if (verticalWithin(part, t) && onAxisOf(p, part, t))
            return part;
    return nullptr;
}

// -------------------------------------------------------------------- tips

void SupportGroup::rebuildTip(const QString& key, float value, QVector<SupportPart*>& chain)
{
    if (!containsAllParts(chain))
        return;
    SupportPart* tip = firstTip(chain);
    if (!tip)
        return;
    SupportPart* ball = ballFor(chain, tip);
    // The parameter is a diameter, while the parts store radii.
    const float r = value / 2.0f;
    // The two flags exclude each other. A key that matches neither skips the unchanged test and
    // rebuilds the tip with its present sizes.
    const bool up = key.contains(QLatin1String("supportTipUpDiameter"));
    const bool down = !up && key.contains(QLatin1String("supportTipDownDiameter"));
    if ((up && std::fabs(r - tip->sizeStart) < unchanged) || (down && std::fabs(r - tip->sizeEnd) < unchanged))
        return;
    const float sizeStart = up ? r : tip->sizeStart;
    const float sizeEnd = down ? r : tip->sizeEnd;
    // With a ball, a new up diameter lets the tip reach the ball's centre.
    const QVector3D start = ball && up ? centreOf(ball) : tip->start;
    if (!replaceTip_(chain, tip, start, sizeStart, sizeEnd, tip->touchDepthStart) || !ball)
        return;
    // The ball is replaced only after the tip has been, at the same centre and with its own radii.
    // If the tip cannot be made, the ball is left alone.
    const QVector3D c = centreOf(ball);
    const float R = ball->sizeStart;
    replacePart_(chain, ball, ball->type, c + QVector3D(0, 0, R), c - QVector3D(0, 0, R), R, ball->sizeEnd, true);
}

// Edits the top ball and its tip together, and does nothing unless the chain has both. The ball
// goes first; if it cannot be made, the tip still fits the old one.
void SupportGroup::rebuildContactBall(const QString&, float value, QVector<SupportPart*>& chain)
{
    if (!containsAllParts(chain))
        return;
    SupportPart* ball = firstInChain(chain, TopBall);
    SupportPart* tip = firstInChain(chain, TopTip);
    if (!ball || !tip)
        return;
    const float r = value / 2.0f;
    const float R = ball->sizeStart;
    if (std::fabs(r - R) < unchanged)
        return;
    // The ball's far point on the model side stays where it was.
    const QVector3D c = centreOf(ball) + contactDirection(tip) * (R - r);
    if (!replacePart_(chain, ball, TopBall, c + QVector3D(0, 0, r), c - QVector3D(0, 0, r), r, r, true))
        return;
    // The tip has to start at the new centre, or it would no longer meet the ball that moved.
    replaceTip_(chain, tip, c, tip->sizeStart, tip->sizeEnd, tip->touchDepthStart);
}

// Slides the tip's contact end along its own direction by the change in depth, and the ball by the
// same shift so that the two stay joined. From 0.2 to 0.5 the start moves 0.3 towards the contact,
// while the tip's lower end stays and the tip grows longer.
void SupportGroup::rebuildTouchDepth(const QString&, float value, QVector<SupportPart*>& chain)
{
    if (!containsAllParts(chain))
        return;
    SupportPart* tip = firstTip(chain);
    if (!tip)
        return;
    SupportPart* ball = nullptr;
    for (SupportPart* part : chain)
        if (isBall(part)) {
            ball = part;
            break;
        }
    const float delta = value - tip->touchDepthStart;
    if (std::fabs(delta) < unchanged)
        return;
    const QVector3D shift = contactDirection(tip) * delta;
    if (!replaceTip_(chain, tip, tip->start + shift, tip->sizeStart, tip->sizeEnd, value) || !ball)
        return;
    const QVector3D c = centreOf(ball) + shift;
    const float R = ball->sizeStart;
    replacePart_(chain, ball, ball->type, c + QVector3D(0, 0, R), c - QVector3D(0, 0, R), R, R, true);
}

// ----------------------------------------------------------------- pillars

void SupportGroup::rebuildMiddlePillar(const QString& key, float value, QVector<SupportPart*>& chain,
                                       bool handleConnectors)
{
    // Only the pillar itself has to be in the group; unlike in the tip edits, the rest of the
    // chain is not checked.
    SupportPart* pillar = firstUprightPillar(chain);
    if (!pillar || !parts.contains(pillar))
        return;
    SupportPart* foot = firstInChain(chain, PillarFoot);
    SupportPart* joint = firstInChain(chain, Joint);
    float e = value / 2.0f;
    // A shape key carries no size, so the value is ignored, the radius is kept and the unchanged
    // test is skipped.
    if (key.contains(QLatin1String("supportMiddleShape")))
        e = pillar->sizeStart;
    else if (std::fabs(pillar->sizeStart - e) < unchanged)
        return;

    // Searches the whole group, not only the chain, for pillars that are not vertical and have an
    // end on this pillar's axis. They must be gathered while the old pillar still defines that
    // axis.
    std::vector<SupportPart*> connectors;
    if (handleConnectors)
        for (SupportPart* part : qAsConst(parts))
            if (part->type == Pillar && !verticalWithin(part, tolerance)
                && (onAxisOf(part->start, pillar, tolerance) || onAxisOf(part->end, pillar, tolerance)))
                connectors.push_back(part);

    // Build everything first: a part that cannot be made leaves the
    // support as it was.
    QVector3D footTop = pillar->end;
    SupportPart* newFoot = nullptr;
    if (foot) {
        // The foot keeps its bottom point and scales with the pillar: a radius of 1 gives a foot 2
        // high, 1 wide in radius at the top and 3 at the bottom.
        const QVector3D bottom = foot->end;
        newFoot = addPart(PillarFoot, bottom + QVector3D(0, 0, 2 * e), bottom, true, e, 3 * e);
        if (!newFoot)
            return;
        // Ending 0.002 below the foot's top makes pillar and foot overlap instead of merely
        // touching.
        footTop = QVector3D(bottom.x(), bottom.y(), newFoot->start.z() - 0.002f);
    }
    SupportPart* newPillar = addPart(Pillar, pillar->start, footTop, true, e, e);
    SupportPart* newJoint = nullptr;
    if (newPillar && joint) {
        const QVector3D c = centreOf(joint);
        // Slightly thicker than the pillar, so the joint encloses it: radius 1 gives 1.04.
        const float j = 1.04f * e;
        newJoint = addPart(Joint, c + QVector3D(0, 0, j), c - QVector3D(0, 0, j), true, j, j);
    }
    if (!newPillar || (joint && !newJoint)) {
        // Nothing has reached the chain or the undo lists yet, so withdrawing the new parts is
        // enough. The list can hold null entries for parts that were not made.
        removeParts({newFoot, newPillar, newJoint}, true);
        return;
    }

    // Connectors are rebuilt now, against the pillar's old axis; one that
    // cannot be rebuilt stays as it is.
    std::vector<std::pair<SupportPart*, SupportPart*>> rebuiltConnectors;
    for (SupportPart* connector : connectors) {
        const QVector3D far = onAxisOf(connector->start, pillar, tolerance) ? connector->end : connector->start;
        // The new pillar may be found here too, which is harmless because its radius is e as well.
        // A connector takes the thinner of its two pillars: 1 against 0.6 gives 0.6.
        const SupportPart* other = verticalPillarAround_(far, tolerance);
        const float radius = other && other != pillar ? std::min(e, other->sizeStart) : e;
        if (SupportPart* rebuilt = addPart(Pillar, connector->start, connector->end, true, radius, radius))
            rebuiltConnectors.emplace_back(connector, rebuilt);
    }

    // The pillar, its joint and its foot leave first, then the connectors.
    const size_t firstRemoved = removedNow.size();
    for (SupportPart* old : {pillar, joint, foot})
        if (old)
            removedNow.push_back(old);
    for (const auto& pair : rebuiltConnectors)
        removedNow.push_back(pair.first);
    const std::vector<SupportPart*> leaving(removedNow.begin() + std::ptrdiff_t(firstRemoved), removedNow.end());
    removeParts(leaving, false);
    auto takeChainPlace = [&](SupportPart* old, SupportPart* fresh) {
        if (!old)
            return;
        // The pillar is the picked part and ends up highlighted in any case; the others keep the
        // state of the part they replace.
        if (old == pillar || old->isHighlighted())
            fresh->setHighlighted();
        const int at = chain.indexOf(old);
        if (at >= 0)
            chain[at] = fresh;
        addedNow.push_back(fresh);
    };
    takeChainPlace(foot, newFoot);
    takeChainPlace(pillar, newPillar);
    takeChainPlace(joint, newJoint);
    for (const auto& pair : rebuiltConnectors) {
        // Connectors leave the chain without a successor in it, so further edits of this chain do
        // not treat them as its own parts.
        chain.removeAll(pair.first);
        addedNow.push_back(pair.second);
    }
}

// -------------------------------------------------------------------- base

void SupportGroup::rebuildBase(const QString& key, float value, QVector<SupportPart*>& chain)
{
    // A thickness change moves the base's top and has to carry the foot and pillar along; with
    // other keys the base alone is replaced, as its height stays.
    const SupportPara* para = SupportPara::getInstance();
    if (para->supportBottomShape == QLatin1String("None") || !containsAllParts(chain))
        return;
    // Slanted pillars of the chain belong to other supports.
    for (int i = chain.size() - 1; i >= 1; --i)
        if (chain[i]->type == Pillar && !verticalWithin(chain[i], 0.002f))
            chain.removeAt(i);
    // Looked up after the slanted pillars have been dropped, so that a neighbour's pillar is not
    // taken for this one. The sweep stops at index 1, so the chain's first entry always stays.
    SupportPart* base = firstInChain(chain, Base);
    SupportPart* foot = firstInChain(chain, PillarFoot);
    SupportPart* pillar = firstInChain(chain, Pillar);
    if (!base)
        return;

    if (!key.contains(QLatin1String("supportBottomThickness"))) {
        if (key.contains(QLatin1String("supportBottomDiameter")) && std::fabs(value / 2.0f - base->sizeEnd) < unchanged)
            return;
        // Same place, the shape and sizes of the parameters.
        if (SupportPart* fresh = addPart(Base, base->start, base->end))
            takePlace_(chain, base, fresh, true);
        return;
    }
    if (std::fabs((base->start.z() - base->end.z()) - value) < unchanged)
        return;
    // The underside stays put and the top moves. With the underside at 0 and a value of 1.5, the
    // foot starts at 1.498; a foot 2 high then ends at 3.498, and the pillar reaches down to
    // 3.496.
    const QVector3D baseTop(base->start.x(), base->start.y(), base->end.z() + value);
    SupportPart* newBase = addPart(Base, baseTop, base->end);
    if (!newBase)
        return;
    // The foot and the pillar keep their own sizes: only their heights
    // follow the new base.
    QVector3D pillarFoot = baseTop;
    SupportPart* newFoot = nullptr;
    if (foot) {
        const QVector3D footBottom(foot->end.x(), foot->end.y(), baseTop.z() - 0.002f);
        const QVector3D footTop = footBottom + QVector3D(0, 0, foot->start.z() - foot->end.z());
        newFoot = addPart(PillarFoot, footTop, footBottom, true, foot->sizeStart, foot->sizeEnd);
        pillarFoot = footTop;
    }
    SupportPart* newPillar = nullptr;
    if (pillar)
        newPillar = addPart(Pillar, pillar->start, QVector3D(pillar->end.x(), pillar->end.y(), pillarFoot.z() - 0.002f),
                            true, pillar->sizeStart, pillar->sizeEnd);
    if ((foot && !newFoot) || (pillar && !newPillar)) {
        // All or nothing: the chain still holds the old parts at this point, so one failure only
        // means taking the new ones out.
        removeParts({newBase, newFoot, newPillar}, true);
        return;
    }
    // The base is always highlighted afterwards, but the foot and pillar keep their state, read
    // before the old parts leave.
    const bool footShown = foot && foot->isHighlighted();
    const bool pillarShown = pillar && pillar->isHighlighted();
    takePlace_(chain, base, newBase, true);
    if (foot)
        takePlace_(chain, foot, newFoot, footShown);
    if (pillar)
        takePlace_(chain, pillar, newPillar, pillarShown);
}

// -------------------------------------------------------------------- raft

void SupportGroup::rebuildRaft(const QString&, float value, QVector<SupportPart*>& chain)
{
    // Swaps all raft pieces at once: checks the height, takes the old pieces out, runs the
    // builder, then collects what it added. The value serves only for the height check and is not
    // passed to the builder.
    Model* owner = model();
    if (!owner || raftBox.isEmpty())
        return;
    {
        QMutexLocker lock(&mutex);
        // The first foot stands for all supports; a pillar is used only if there is no foot.
        SupportPart* standing = nullptr;
        for (SupportPart* part : qAsConst(parts))
            if (part->type == PillarFoot) {
                standing = part;
                break;
            }
        if (!standing)
            for (SupportPart* part : qAsConst(parts))
                if (part->type == Pillar) {
                    standing = part;
                    break;
                }
        // The raft must reach at least 0.002 into the supports. With the foot's end 1 above the
        // platform, 1.0 is refused and 1.01 accepted. The test comes before any removal, so a
        // refusal changes nothing.
        if (standing && value < standing->end.z() - platformHeight(this) + 0.002f)
            return;
        // Running backwards keeps the remaining indices right while entries are removed. The
        // pieces are only unlisted, not deleted, and removedNow keeps them for undo.
        for (int i = parts.size() - 1; i >= 0; --i) {
            if (parts[i]->type != RaftPiece)
                continue;
            removedNow.push_back(parts[i]);
            chain.removeAll(parts[i]);
            parts.removeAt(i);
        }
    }
    int before;
    {
        QMutexLocker lock(&mutex);
        // Counted after the old pieces are gone, so entries from this index on are the builder's,
        // provided that it appends at the end. The lock is not held while it runs.
        before = parts.size();
    }
    RaftBuilder().build(owner, false, 10000);
    collectRaftOutlines();
    // Every piece the builder made belongs to the edit, not only the last.
    QVector<SupportPart*> pieces;
    {
        QMutexLocker lock(&mutex);
        for (int i = before; i < parts.size(); ++i)
            if (parts[i]->type == RaftPiece)
                pieces.append(parts[i]);
    }
    for (SupportPart* piece : qAsConst(pieces)) {
        piece->setHighlighted();
        addedNow.push_back(piece);
    }
    // The new pieces go to the front. The old ones have already left the chain, so none appears
    // twice; if the builder made none, the chain simply has no raft piece.
    chain = pieces + chain;
}
