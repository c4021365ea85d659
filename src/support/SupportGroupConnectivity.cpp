// Which parts form one support, derived from their end points: the walks
// that pick or release a whole structure, and the queries built on the same
// connection rules.
#include "support/SupportGroup.h"

#include <QMutexLocker>
#include <QVector2D>

#include <algorithm>
#include <cmath>

#include "core/Box3f.h"
#include "core/DistanceQueries.h"
#include "core/Model.h"
#include "core/ViewStatePort.h"
#include "core/printerHelper.h"
#include "support/SupportEditPicking.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"

using SupportEditPicking::centreOf;

namespace {

// Compares in all three axes; use it where two ends have to coincide.
bool meets(const QVector3D& a, const QVector3D& b, double t)
{
    return printerHelper::nearlyEqual3f(a, b, t);
}

// Ignores height, so callers that need a point on a pillar's shaft add their own z range test.
bool over(const QVector3D& a, const QVector3D& b, double t)
{
    return printerHelper::nearlyEqual2f(a.toVector2D(), b.toVector2D(), t);
}

// At equal heights this gives the end and lowerOf gives the start, so the pair still covers both
// ends. The result refers into the part and follows it when it moves.
const QVector3D& upperOf(const SupportPart* p)
{
    return p->start.z() > p->end.z() ? p->start : p->end;
}

const QVector3D& lowerOf(const SupportPart* p)
{
    return p->start.z() > p->end.z() ? p->end : p->start;
}

} // namespace

// The highlight flag doubles as the visited mark: collecting walks over parts that lack it,
// releasing over parts that have it.
bool SupportGroup::passes_(const SupportPart* part, bool collect) const
{
    return collect ? !part->highlighted : part->highlighted;
}

// Flips the flag that passes_ reads. A part therefore drops out of the walk as soon as it is
// taken, which ends the recursion when supports form a closed loop.
void SupportGroup::mark_(SupportPart* part, bool collect)
{
    if (collect)
        part->setHighlighted(-1);
    else
        part->clearHighlight();
}

void SupportGroup::collectConnectedParts(SupportPart* part, QVector<SupportPart*>& out)
{
    walk_(QVector<SupportPart*>{part}, out, true);
}

void SupportGroup::collectConnectedParts(const QVector<SupportPart*>& from, QVector<SupportPart*>& out)
{
    walk_(from, out, true);
}

void SupportGroup::releaseConnectedParts(SupportPart* part, QVector<SupportPart*>& out)
{
    walk_(QVector<SupportPart*>{part}, out, false);
}

void SupportGroup::releaseConnectedParts(const QVector<SupportPart*>& from, QVector<SupportPart*>& out)
{
    walk_(from, out, false);
}

// Starts a depth-first walk from each given part, with null and already handled entries skipped. A
// raft piece is taken alone and flat bars are left out. Joints are judged once at the end, because
// that decision depends on the final flags of the parts around them.
void SupportGroup::walk_(const QVector<SupportPart*>& from, QVector<SupportPart*>& out, bool collect)
{
    for (SupportPart* part : from) {
        if (!part || !passes_(part, collect))
            continue;
        switch (part->type) {
        case Pillar:
            visitPillar_(part, isVerticalPillar(part), out, collect);
            break;
        case RaftPiece:
            out.append(part);
            mark_(part, collect);
            break;
        case FlatBarMinus:
        case FlatBarPlus:
            break;
        default:
            visit_(part, part->type, out, collect);
            break;
        }
    }
    sweepJoints_(out, collect);
}

// Takes one part, then goes on to whatever touches it according to its type. Pillars are passed on
// to visitPillar_, which needs to know whether to use the vertical or the slanted rules.
void SupportGroup::visit_(SupportPart* p, int asType, QVector<SupportPart*>& out, bool collect)
{
    if (!passes_(p, collect) || p->type != asType)
        return;
    out.append(p);
    // Marked before the neighbours are visited, so none of them can lead back here. The occupancy
    // queries further down skip highlighted parts, so while collecting this part does not block
    // its own pillar.
    mark_(p, collect);
    const float T = tolerance;
    const QVector3D c = centreOf(p);
    const float r = p->sizeStart;

    // Collecting takes one ball per tip and one tip per ball: the nearest.
    auto nearest = [&](int type, auto matches, const QVector3D& from, auto pointOf) {
        SupportPart* best = nullptr;
        double bestDistance = 0.0;
        for (SupportPart* q : qAsConst(parts)) {
            if (q->type != type || !passes_(q, collect) || !matches(q))
                continue;
            const double d = printerHelper::manhattanDistance3f(from, pointOf(q));
            if (!best || d < bestDistance) {
                best = q;
                bestDistance = d;
            }
        }
        return best;
    };
    auto tipMeetsBall = [&](SupportPart* ball) { return meets(p->start, centreOf(ball), ball->sizeStart); };
    auto ballMeetsTip = [&](SupportPart* tip) { return meets(c, tip->start, r); };
    SupportPart* onlyBall = nullptr;
    SupportPart* onlyTip = nullptr;
    // Chosen before the loop starts, while the recursion has not yet taken any neighbour. With two
    // balls in reach at distances 0.1 and 0.3, collecting takes the first alone; releasing takes
    // both.
    if (collect && asType == TopTip)
        onlyBall = nearest(TopBall, tipMeetsBall, p->start, [](SupportPart* q) { return centreOf(q); });
    if (collect && asType == TopBall)
        onlyTip = nearest(TopTip, ballMeetsTip, c, [](SupportPart* q) { return q->start; });

    // The flag is read again for each entry, since a recursive call may have taken it in the
    // meantime. The list itself must not change during the walk.
    for (SupportPart* q : qAsConst(parts)) {
        if (!passes_(q, collect))
            continue;
        switch (asType) {
        case TopTip:
            // When collecting, a vertical pillar is followed only if no other uncollected part
            // claims its top. Slanted pillars and releasing have no such condition.
            if (q->type == Pillar && meets(p->end, q->start, T)) {
                if (!isVerticalPillar(q))
                    visitPillar_(q, false, out, collect);
                else if (!collect || pillarTopIsFree(q))
                    visitPillar_(q, true, out, collect);
            } else if (q->type == TopBall && tipMeetsBall(q) && (!collect || q == onlyBall)) {
                visit_(q, TopBall, out, collect);
            }
            break;
        case TailTip:
            // Tail tips meet a pillar at its lower end, so both ends are compared here. When
            // collecting, a vertical pillar is left out while another uncollected pillar or tail
            // tip still holds that end.
            if (q->type == Pillar && meets(p->end, q->end, T)) {
                if (!collect)
                    visitPillar_(q, isVerticalPillar(q), out, collect);
                else if (!over(q->start, q->end, tolerance2))
                    visitPillar_(q, false, out, collect);
                else if (!isPillarEndTaken(q))
                    visitPillar_(q, true, out, collect);
            } else if (q->type == TailBall && meets(p->start, centreOf(q), q->sizeStart)) {
                visit_(q, TailBall, out, collect);
            }
            break;
        case PillarFoot:
            if (q->type == Pillar && meets(p->start, q->end, T))
                visitPillar_(q, true, out, collect);
            else if (q->type == Base && meets(p->end, q->start, T))
                visit_(q, Base, out, collect);
            break;
        case Base:
            // A pillar may stand on the base directly or through a foot, so both are tried. The
            // pillar is walked by the vertical rules without checking its direction.
            if (q->type == Pillar && meets(p->start, q->end, T))
                visitPillar_(q, true, out, collect);
            else if (q->type == PillarFoot && meets(p->start, q->end, T))
                visit_(q, PillarFoot, out, collect);
            break;
        case TopBall:
            if (q->type == TopTip && ballMeetsTip(q) && (!collect || q == onlyTip))
                visit_(q, TopTip, out, collect);
            break;
        case TailBall:
            if (q->type == TailTip && meets(c, q->start, r))
                visit_(q, TailTip, out, collect);
            break;
        case Joint:
            // Tips may end anywhere within the joint's radius, whereas pillars and small pillars
            // must meet its centre within the tolerance.
            if ((q->type == TopTip || q->type == TailTip) && meets(c, q->end, r))
                visit_(q, q->type, out, collect);
            else if (q->type == Pillar && (meets(c, q->start, T) || meets(c, q->end, T)))
                visitPillar_(q, isVerticalPillar(q), out, collect);
            else if (q->type == SmallPillar && (meets(c, q->start, T) || meets(c, q->end, T)))
                visit_(q, SmallPillar, out, collect);
            break;
        case SmallPillar:
            // A small pillar is linked through its joints alone. Pillars do not step to joints in
            // visitPillar_, so a walk that starts at a pillar does not cross over a small pillar
            // this way.
            if (q->type == Joint && (meets(centreOf(q), p->start, T) || meets(centreOf(q), p->end, T)))
                visit_(q, Joint, out, collect);
            break;
        default:
            break;
        }
    }
}

// The caller decides which rules apply and the direction is not measured again here, because
// releasing deliberately sends some vertical pillars through the slanted rules.
void SupportGroup::visitPillar_(SupportPart* p, bool vertical, QVector<SupportPart*>& out, bool collect)
{
    if (!passes_(p, collect) || p->type != Pillar)
        return;
    out.append(p);
    mark_(p, collect);
    const float T = tolerance;
    for (SupportPart* q : qAsConst(parts)) {
        if (!passes_(q, collect))
            continue;
        if (!vertical) {
            if (q->type == TopTip) {
                // Collecting accepts a tip at either end of a slanted pillar; releasing accepts
                // one at its start only.
                const bool rule = collect ? meets(p->start, q->end, T) || meets(p->end, q->end, T)
                                          : meets(p->start, q->end, T);
                if (rule)
                    visit_(q, TopTip, out, collect);
            } else if (q->type == Pillar && !isVerticalPillar(q)) {
                bool rule;
                // Releasing follows slanted pillars joined end to start. Collecting accepts any
                // pair of touching ends, but not if the other end of the neighbour rests on the
                // shaft of a vertical pillar, as it then belongs to that support as well.
                if (!collect)
                    rule = meets(q->start, p->end, T) || meets(q->end, p->start, T);
                else if (meets(q->start, p->start, T) || meets(q->start, p->end, T))
                    rule = !verticalPillarAtPartEnd(q, true);
                else
                    rule = (meets(q->end, p->start, T) || meets(q->end, p->end, T)) && !verticalPillarAtPartEnd(q, false);
                if (rule)
                    visitPillar_(q, false, out, collect);
            } else if (q->type == Pillar) {
                // When collecting, a vertical pillar may stand on the upper end, provided nothing
                // else holds its foot, or carry the lower end, provided its top is free. Releasing
                // goes only to one standing on the start.
                bool rule;
                if (!collect)
                    rule = meets(q->end, p->start, T) && pillarTopIsFree(q);
                else if (meets(upperOf(p), q->end, T))
                    rule = !isPillarEndTaken(q);
                else
                    rule = meets(lowerOf(p), q->start, T) && pillarTopIsFree(q);
                if (rule)
                    visitPillar_(q, true, out, collect);
            }
            continue;
        }
        switch (q->type) {
        case TopTip:
            if (meets(p->start, q->end, T))
                visit_(q, TopTip, out, collect);
            break;
        case TailTip:
            if (meets(p->end, q->end, T))
                visit_(q, TailTip, out, collect);
            break;
        case PillarFoot:
        case Base:
            if (meets(p->end, q->start, T))
                visit_(q, q->type, out, collect);
            break;
        case Pillar:
            if (isVerticalPillar(q)) {
                // A pillar standing on this one; releasing goes on through it
                // by the slanted rules, so branches on its body stay.
                if (meets(q->end, p->start, T))
                    visitPillar_(q, collect, out, collect);
                break;
            }
            if (!collect) {
                // A point is on the shaft when it matches the axis sideways and its height lies
                // between the ends, widened by the tolerance. This relies on start being the upper
                // end.
                auto alongAxis = [&](const QVector3D& e) {
                    return over(e, p->start, T) && p->end.z() - T < e.z() && e.z() < p->start.z() + T;
                };
                const bool startQualifies = alongAxis(q->start);
                if (startQualifies || alongAxis(q->end)) {
                    // The first name is the end on this pillar, the second the far end. If both
                    // lie on the axis, the start counts as the attached one.
                    const QVector3D& e = startQualifies ? q->start : q->end;
                    const QVector3D& o = startQualifies ? q->end : q->start;
                    // The branch goes only if its far end is held elsewhere. Highlighted parts
                    // count as a hold just when the far end is the higher one.
                    if (pointIsHeld(o, o.z() > e.z()))
                        visitPillar_(q, false, out, collect);
                }
            } else {
                // Keeps out branches that rise from the very bottom or hang from the very top. On
                // a pillar from z 0 to z 10 with its centre at z 5, a lower end is accepted from
                // about z 0.1 up to 10, and an upper end from z 0 up to about 9.9. On a pillar
                // shorter than 0.2 the centre takes over as the limit.
                const float centreZ = centreOf(p).z();
                bool rule = false;
                if (over(lowerOf(q), p->start, T)) {
                    const float z = lowerOf(q).z();
                    rule = std::min(p->end.z() + 0.1f, centreZ) <= z && z <= p->start.z();
                } else if (over(upperOf(q), p->start, T)) {
                    const float z = upperOf(q).z();
                    rule = p->end.z() <= z && z <= std::max(centreZ, p->start.z() - 0.1f);
                }
                if (rule)
                    visitPillar_(q, false, out, collect);
            }
            break;
        default:
            break;
        }
    }
}

// Decides on joints from the flags of the parts around them. Other joints are ignored in both
// tests, so the order in which joints are handled does not change the result.
void SupportGroup::sweepJoints_(QVector<SupportPart*>& out, bool collect)
{
    const float T = tolerance;
    for (SupportPart* joint : qAsConst(parts)) {
        if (joint->type != Joint || !passes_(joint, collect))
            continue;
        const QVector3D m = centreOf(joint);
        bool take;
        if (collect) {
            // A joint is collected when no uncollected part still uses it; one remaining pillar or
            // tip at its centre keeps it out.
            take = std::none_of(parts.cbegin(), parts.cend(), [&](const SupportPart* q) {
                return q->type != Joint && !q->highlighted && (meets(q->start, m, T) || meets(q->end, m, T));
            });
        } else {
            bool endsHere = false;
            bool beginsHere = false;
            for (const SupportPart* q : qAsConst(parts)) {
                if (q->highlighted || q->type == Joint)
                    continue;
                endsHere = endsHere || meets(q->end, m, T);
                // Releasing needs a released part ending at the joint and one beginning there. A
                // tail tip has its contact point at start, so its other end counts as the
                // beginning too, and a single released tail tip meets both conditions.
                beginsHere = beginsHere || (q->type == TailTip ? meets(q->end, m, T) : meets(q->start, m, T));
            }
            take = endsHere && beginsHere;
        }
        if (take) {
            out.append(joint);
            mark_(joint, collect);
        }
    }
}

// ------------------------------------------------------------------ queries

bool SupportGroup::pointIsHeld(const QVector3D& p, bool checkHighlightedEnds) const
{
    // With the flag set, a highlighted pillar or top tip ending at the point is enough. Otherwise
    // the point must lie on the shaft of an unhighlighted vertical pillar: one from z 20 to z 2
    // holds a point on its axis at z 12.
    const float T = tolerance;
    if (checkHighlightedEnds) {
        for (const SupportPart* q : parts)
            if (q->highlighted && (q->type == Pillar || q->type == TopTip) && meets(q->end, p, T))
                return true;
    }
    for (const SupportPart* v : parts)
        if (!v->highlighted && isVerticalPillar(v) && over(v->start, p, T) && v->end.z() - T < p.z()
            && p.z() < v->start.z() + T)
            return true;
    return false;
}

bool SupportGroup::pillarTopIsFree(const SupportPart* pillar) const
{
    const float T = tolerance;
    bool jointAtEnd = false;
    // The whole list is searched first because the next loop needs the answer for every tip. A
    // joint at the pillar's lower end means that top tips no longer count as occupying the top;
    // slanted pillars still do.
    for (const SupportPart* q : parts)
        if (q->type == Joint && !q->highlighted && meets(centreOf(q), pillar->end, T))
            jointAtEnd = true;
    for (const SupportPart* q : parts) {
        if (q->highlighted || !meets(q->end, pillar->start, T))
            continue;
        const bool slanted = q->type == Pillar && !isVerticalPillar(q);
        if (slanted || (!jointAtEnd && q->type == TopTip))
            return false;
    }
    return true;
}

bool SupportGroup::isPillarEndTaken(const SupportPart* pillar) const
{
    const float T = tolerance;
    for (const SupportPart* q : parts) {
        if (q->highlighted || q == pillar)
            continue;
        // The lower neighbour may be stored in either direction, so its higher end is compared.
        // The pillar itself is skipped above, since its own upper end could match if it is very
        // short.
        if (q->type == Pillar && meets(upperOf(q), pillar->end, T))
            return true;
        if (q->type == TailTip && meets(q->end, pillar->end, T))
            return true;
    }
    return false;
}

bool SupportGroup::hasTipEndingAt(const SupportPart* part) const
{
    // Highlighted tips count here too, unlike in the occupancy queries above, so the answer does
    // not change during a walk.
    for (const SupportPart* q : parts)
        if (q->type == TopTip && meets(q->end, part->start, tolerance))
            return true;
    return false;
}

bool SupportGroup::hasNoJointAtEnd(const SupportPart* part) const
{
    // Looks at joints whether or not they are highlighted.
    for (const SupportPart* q : parts)
        if (q->type == Joint && meets(centreOf(q), part->end, tolerance))
            return false;
    return true;
}

bool SupportGroup::endLiesOnPillar(const SupportPart* part, const SupportPart* pillar, bool useEnd) const
{
    const QVector3D& e = useEnd ? part->end : part->start;
    // Uses fixed limits of 0.002 sideways and 0.001 in height instead of the group's tolerance, so
    // changing that tolerance leaves this test alone.
    return over(e, pillar->start, 0.002) && pillar->end.z() - 0.001f < e.z() && e.z() < pillar->start.z() + 0.001f;
}

// Lists the slanted pillars that start at the joint and the top tips that end there. Any vertical
// or small pillar at the joint ties it down, giving false and an empty list. True with an empty
// list means nothing is attached.
bool SupportGroup::jointAttachments(SupportPart* joint, std::vector<SupportPart*>& out)
{
    out.clear();
    movedTips.clear();
    if (!joint || joint->type != Joint)
        return false;
    const float T = tolerance;
    const QVector3D m = centreOf(joint);
    for (SupportPart* q : qAsConst(parts)) {
        const bool vertical = isVerticalPillar(q);
        if ((q->type == Pillar && vertical) || q->type == SmallPillar) {
            // Attachments found earlier in the loop are dropped, because the result depends on the
            // whole list and not on the order of the parts.
            if (meets(q->start, m, T) || meets(q->end, m, T)) {
                out.clear();
                return false;
            }
        } else if (q->type == Pillar && meets(q->start, m, T)) {
            out.push_back(q);
            if (hasTipEndingAt(q))
                tipsOnPillar(q, jointPillarTips);
        } else if (q->type == TopTip && meets(q->end, m, T)) {
            out.push_back(q);
        }
    }
    return true;
}

void SupportGroup::tipsOnPillar(const SupportPart* pillar, std::vector<TipOnPillar>& out)
{
    out.clear();
    // The position along the pillar is stored as a fraction of this length, so a zero length has
    // to leave before the division. The output is already empty by then.
    const float length = pillar->start.distanceToPoint(pillar->end);
    if (length == 0.0f)
        return;
    // The box is a cheap first filter; the exact distance to the pillar is worked out only for
    // tips inside it.
    Box3f box = Box3f::fromTwoPoints(pillar->start, pillar->end, false);
    box.expand(0.002);
    for (SupportPart* tip : qAsConst(parts)) {
        // Tips at either end are left out, since they are attached to that end and not to the
        // shaft.
        if (tip->type != TopTip || meets(tip->end, pillar->start, tolerance) || meets(tip->end, pillar->end, tolerance)
            || !box.contains(tip->end))
            continue;
        QVector3D nearest;
        if (!(printerHelper::distancePointToSegment3f(tip->end, pillar->start, pillar->end, nearest) < 0.002))
            continue;
        // For a pillar from z 10 down to z 0, a tip ending at z 7 is stored with 0.3, measured
        // from the start. The fraction still makes sense after the pillar changes length.
        out.push_back({tip->start, tip->end.distanceToPoint(pillar->start) / length, tip->sizeStart, tip->sizeEnd,
                       tip->touchDepthStart});
        // This list is added to and not cleared here, so it gathers the tips of several pillars
        // until jointAttachments empties it.
        movedTips.push_back(tip);
    }
}

void SupportGroup::freePillarFeet(std::vector<QVector2D>& out)
{
    QMutexLocker lock(&mutex);
    out.clear();
    for (const SupportPart* pillar : qAsConst(parts)) {
        // Vertical means here that both ends agree sideways within 0.002. Pillars standing on a
        // joint are then left out, and only the x and y of the remaining lower ends are returned.
        if (pillar->type != Pillar || !over(pillar->end, pillar->start, 0.002))
            continue;
        const bool onJoint = std::any_of(parts.cbegin(), parts.cend(), [&](const SupportPart* q) {
            return q->type == Joint && meets(centreOf(q), pillar->end, 0.002);
        });
        if (!onJoint)
            out.push_back(pillar->end.toVector2D());
    }
}

SupportPart* SupportGroup::findJointNearCursor(SupportPart* fallback) const
{
    const Model* owner = model();
    if (!owner)
        return fallback;
    // Brings the pick point into the model's frame by taking off the position and then the lift: a
    // height of 25 with position 0 and lift 5 becomes 20.
    QVector3D cursor = ViewStatePort::instance()->pickPoint - owner->_m_position;
    cursor.setZ(cursor.z() - owner->_m_lift);
    Box3f around = Box3f::fromPoint(cursor);
    around.expand(0.2);
    for (SupportPart* joint : parts) {
        if (joint->type != Joint)
            continue;
        const QVector3D m = centreOf(joint);
        Box3f jointBox = Box3f::fromPoint(m);
        jointBox.expand(joint->sizeStart);
        // Boxes are compared instead of exact distances, so a cursor slightly outside the joint
        // still finds it. The first joint in list order that also carries a tip is returned, which
        // need not be the nearest.
        if (!jointBox.intersects(around))
            continue;
        for (const SupportPart* tip : parts)
            if ((tip->type == TopTip || tip->type == TailTip) && meets(tip->end, m, tolerance))
                return joint;
    }
    return fallback;
}

SupportPart* SupportGroup::verticalPillarAtPartEnd(const SupportPart* part, bool useEnd) const
{
    const QVector3D& x = useEnd ? part->end : part->start;
    // Both ends of the pillar are excluded by the tolerance, so only a point within the shaft
    // counts. On a pillar from z 20 to z 2, a point at z 20 does not match.
    for (SupportPart* q : parts)
        if (isVerticalPillar(q) && over(q->start, x, tolerance) && q->end.z() + tolerance < x.z()
            && x.z() < q->start.z() - tolerance)
            return q;
    return nullptr;
}

SupportPart* SupportGroup::verticalPillarThrough(const SupportPart* part, bool useEnd) const
{
    const QVector3D& x = useEnd ? part->end : part->start;
    // The tolerance widens the range here, so both ends count: the point at z 20 that
    // verticalPillarAtPartEnd turns down is accepted.
    for (SupportPart* q : parts)
        if (isVerticalPillar(q) && over(q->start, x, tolerance) && q->end.z() - tolerance < x.z()
            && x.z() < q->start.z() + tolerance)
            return q;
    return nullptr;
}
