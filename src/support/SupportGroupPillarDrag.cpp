// Moving a whole support sideways by its pillar, foot or base: the tips keep
// their contacts and are re-aimed, the pillar and what it carries move with
// the cursor, gathered pillars are re-made from their far ends, and a
// support that comes over the model lands on it with tail legs, or reaches
// down to the platform once it is free of it.
#include "support/SupportGroup.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>

#include "core/Model.h"
#include "core/ScreenPicking.h"
#include "core/SupportSetPort.h"
#include "core/ViewStatePort.h"
#include "settings/CurrentMachinePara.h"
#include "support/SupportEditPicking.h"
#include "support/SupportEngine.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"

using SupportEditPicking::manhattanXY;
using SupportEditPicking::platformHeight;
using SupportEditPicking::tiltFromVertical;

namespace {

// Copies all the part's data but its end points. The tilt is the old one, so a caller that moves
// just one end of a tip has to set it again.
SupportGroup::PartPlan planOf(const SupportPart* p, const QVector3D& start, const QVector3D& end)
{
    SupportGroup::PartPlan plan;
    plan.start = start;
    plan.type = p->type;
    plan.end = end;
    plan.sizeStart = p->sizeStart;
    plan.sizeEnd = p->sizeEnd;
    plan.touchDepthStart = p->touchDepthStart;
    plan.touchDepthEnd = p->touchDepthEnd;
    plan.tiltAngle = p->tiltAngle;
    plan.contact = p->contact;
    plan.contactValid = p->contactValid;
    return plan;
}

// For parts that have no predecessor to copy from: r0 is the radius at start, r1 the radius at
// end, and the remaining fields keep the defaults of PartPlan.
SupportGroup::PartPlan plainPlan(int type, const QVector3D& start, const QVector3D& end, float r0, float r1)
{
    SupportGroup::PartPlan plan;
    plan.start = start;
    plan.type = type;
    plan.end = end;
    plan.sizeStart = r0;
    plan.sizeEnd = r1;
    return plan;
}

} // namespace

// Plans the main pillar so that it ends above the model on tail legs, with a joint where they
// meet. Nothing is pushed before the legs are known, so a false return leaves the plan untouched
// and dragPillar can abandon the step.
bool SupportGroup::landPillarOnModel(const QVector3D& top, const QVector3D& landing, SupportPart* pillar,
                                     std::vector<PartPlan>& plan)
{
    if (!engine || !pillar)
        return false;
    // The radius is widened by a fifth, as in dragPillar's own tests, so the pillar keeps some
    // clearance down to the landing height.
    if (engine->pillarCollides(top, 1.2f * pillar->sizeStart, landing.z()))
        return false;
    const SupportPara* para = SupportPara::getInstance();
    bool withBall = false;
    float ballDiameter = 0.0f;
    // Sizes remembered from the support come before the parameters, so a landed support keeps its
    // own look. A remembered ball also brings balls back when the parameter says None. Remembered
    // values are radii and are doubled to match the parameters, which are diameters.
    if (tailBallRadiusFound) {
        withBall = true;
        ballDiameter = 2.0f * rememberedTailBallRadius;
    } else if (para->supportTouchTailShape != QLatin1String("None")) {
        withBall = true;
        ballDiameter = float(para->supportTouchTailDiameter);
    }
    const float tipUp = tipUpRadiusFound ? 2.0f * rememberedTipUpRadius : float(para->supportTipUpDiameter);
    const float tipDown = tipDownRadiusFound ? 2.0f * rememberedTipDownRadius : float(para->supportTipDownDiameter);
    QVector3D foot = landing;
    std::vector<SupportEngine::LegPoints> legs;
    engine->tailLegs(foot, top.z(), withBall, ballDiameter, 2.0f * pillar->sizeStart, tipUp, tipDown,
                     para->supportTouchTailPoint, legs);
    if (legs.empty())
        return false;
    // The pillar, the joint and the legs all use foot as it stands after the leg search, so they
    // meet in one point.
    PartPlan landed = planOf(pillar, top, foot);
    landed.type = Pillar;
    plan.push_back(landed);
    const float half = pillar->sizeEnd;
    // The joint reaches one pillar radius above and below foot: radius 0.5 gives points 0.5 over
    // and under it. Its midpoint is therefore the pillar's end, which is how dragPillar finds the
    // tail joint and how jointKindAtPillarEnd recognises it.
    plan.push_back(plainPlan(Joint, foot + QVector3D(0, 0, half), foot - QVector3D(0, 0, half), half, half));
    for (const SupportEngine::LegPoints& leg : legs) {
        // Tail tips start at the leg's point and end at the foot. jointKindAtPillarEnd relies on
        // that direction, since it compares the tip's end with the pillar's end.
        PartPlan tail = plainPlan(TailTip, leg.legStart, foot, tipUp / 2.0f, tipDown / 2.0f);
        tail.tiltAngle = tiltFromVertical(leg.legStart, foot);
        plan.push_back(tail);
        if (withBall)
            plan.push_back(plainPlan(TailBall, leg.ballStart, leg.ballEnd, ballDiameter / 2.0f, ballDiameter / 2.0f));
    }
    return true;
}

// Works in two phases. First the cursor gives a horizontal shift and each selected part gets a
// plan, while the old parts stay in place; a collision here abandons the step. Then the new parts
// are built, the old ones are taken out, the result is selected and braces are added. The anchor
// moves only when the step completes, so after an abandoned step the next one measures its shift
// from the last good position.
void SupportGroup::dragPillar(bool baseOrFoot)
{
    const ViewStatePort* view = ViewStatePort::instance();
    const Model* owner = model();
    const double w = view->viewportWidth;
    const double h = view->viewportHeight;
    if (!owner || !(w > 0.0) || !(h > 0.0))
        return;
    // The cursor on the horizontal plane through the anchor.
    const double r = view->devicePixelRatio;
    // The mouse position is scaled to device pixels and mapped to -1..1, with y flipped because
    // window rows count downwards. With a width of 1000 and a ratio of 2, mouse x 250 gives 0, the
    // middle of the view.
    QVector3D nearPoint, farPoint;
    screenToRay(2.0 * r * view->mousePos.x() / w - 1.0, 2.0 * (h - r * view->mousePos.y() - 1.0) / h - 1.0,
                &nearPoint, &farPoint);
    // A ray with both points at one height never crosses the horizontal plane, and the division
    // below would be by almost zero.
    if (std::fabs(nearPoint.z() - farPoint.z()) < tolerance2)
        return;
    // This is the fraction of the way from near to far: heights 100 and -100 with the anchor at 50
    // give 0.25.
    const float t = (dragAnchor.z() - nearPoint.z()) / (farPoint.z() - nearPoint.z());
    QVector3D onPlane = nearPoint + t * (farPoint - nearPoint);
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    // A nearly level ray meets the plane very far away. The clamp holds the point within twice the
    // larger machine side around the model's box.
    const float reach = 2.0f * float(std::max(machine->machineWidth, machine->machineDepth));
    const QVector3D boxMin = owner->_m_boxMin + owner->_m_position;
    const QVector3D boxMax = owner->_m_boxMax + owner->_m_position;
    onPlane.setX(std::clamp(onPlane.x(), boxMin.x() - reach, boxMax.x() + reach));
    onPlane.setY(std::clamp(onPlane.y(), boxMin.y() - reach, boxMax.y() + reach));
    // The zero z keeps the heights of all shifted points as they were.
    const QVector3D shift(onPlane.x() - dragAnchor.x(), onPlane.y() - dragAnchor.y(), 0.0f);
    const QVector3D newAnchor(onPlane.x(), onPlane.y(), dragAnchor.z());

    SupportPart* main = nullptr;
    // The first vertical pillar of the selection leads the drag. The other parts are placed
    // relative to it, so without one nothing can be done.
    for (SupportPart* p : qAsConst(selection))
        if (p->type == Pillar && manhattanXY(p->start, p->end) < tolerance) {
            main = p;
            break;
        }
    if (!main)
        return;
    // Worked out afresh from the selection in each step: a support with tail tips rests on the
    // model, any other on the platform.
    standsOnPlatform = std::none_of(selection.begin(), selection.end(), [](const SupportPart* p) {
        return p->type == TailTip;
    });
    // The joint under the main pillar is singled out because a new landing plans its own. Moving
    // the old one along as well would leave two.
    const SupportPart* tailJoint = nullptr;
    if (!standsOnPlatform)
        for (const SupportPart* p : qAsConst(selection))
            if (p->type == Joint && ((p->start + p->end) / 2.0f).distanceToPoint(main->end) <= 0.01f) {
                tailJoint = p;
                break;
            }

    std::vector<PartPlan> plan;
    std::vector<PartPlan> branchPlan;
    std::vector<SupportPart*> engineMade;
    bool landed = false;
    bool builtToPlatform = false;
    // Parts from this index on are taken to be engine-made, both by abandon and by the collection
    // after the loop. Nothing else may add or remove parts in between.
    const int partsBefore = parts.size();
    // Parts the engine added in this step go when the step is abandoned.
    auto abandon = [&]() {
        std::vector<SupportPart*> added;
        {
            QMutexLocker lock(&mutex);
            for (int i = partsBefore; i < parts.size(); ++i)
                added.push_back(parts[i]);
        }
        removeParts(added, true);
    };
    // The main pillar's new top is the reference for the collision tests, the gathered branches
    // and the landing.
    const QVector3D shiftedTop = main->start + shift;
    // The plate under the model's lift as it is now: support mode may have
    // lifted the model again since the level was noted.
    const float plate = platformHeight(this);
    for (SupportPart* p : qAsConst(selection)) {
        switch (p->type) {
        case TopTip: {
            // The tip keeps its place on the model, at a ball's centre when
            // one holds its start.
            QVector3D start = p->start;
            // The search covers all parts of the group, so a ball outside the selection counts
            // too. The start lies in a ball when it is within the ball's radius on each axis.
            for (const SupportPart* ball : qAsConst(parts)) {
                if (ball->type != TopBall)
                    continue;
                const QVector3D c = (ball->start + ball->end) / 2.0f;
                const float rb = ball->sizeStart;
                if (std::fabs(c.x() - start.x()) <= rb && std::fabs(c.y() - start.y()) <= rb
                    && std::fabs(c.z() - start.z()) <= rb) {
                    start = c;
                    break;
                }
            }
            // Only the lower end follows the cursor. The contact copied from the old tip still
            // holds because the start stays on the model.
            PartPlan tip = planOf(p, start, p->end + shift);
            tip.tiltAngle = tiltFromVertical(tip.start, tip.end);
            plan.push_back(tip);
            break;
        }
        case TopBall:
            plan.push_back(planOf(p, p->start, p->end));
            break;
        case SmallPillar: {
            // A small pillar moves only the end that lies on the main pillar, and the other end
            // stays where it is. If neither end lies there, it gets no plan.
            const bool startOnAxis = pointOnPillar(p->start, main);
            if (startOnAxis)
                plan.push_back(planOf(p, p->start + shift, p->end));
            else if (pointOnPillar(p->end, main))
                plan.push_back(planOf(p, p->start, p->end + shift));
            break;
        }
        case Joint:
            // Without kept heights the main pillar gets a new lower end, so this joint would be
            // left at the old level.
            if (p == tailJoint && !keepPillarHeights)
                break;
            plan.push_back(planOf(p, p->start + shift, p->end + shift));
            break;
        case TailTip:
            if (keepPillarHeights) {
                // The tail keeps its point on the model and aims at the shifted foot of the
                // pillar. A foot at (0, 0, 5) and a shift of (3, 4, 0) give the end (3, 4, 5).
                // Without kept heights the tails are dropped, and landPillarOnModel plans new ones
                // if they are needed.
                const QVector3D end(main->start.x() + shift.x(), main->start.y() + shift.y(), main->end.z());
                PartPlan tail = planOf(p, p->start, end);
                tail.tiltAngle = tiltFromVertical(tail.start, tail.end);
                plan.push_back(tail);
            }
            break;
        case TailBall:
            if (keepPillarHeights)
                plan.push_back(planOf(p, p->start, p->end));
            break;
        case Pillar: {
            if (p != main) {
                // Other vertical pillars move along; slanted ones are
                // re-made from the gathered records instead.
                if (manhattanXY(p->start, p->end) < tolerance2)
                    plan.push_back(planOf(p, p->start + shift, p->end + shift));
                break;
            }
            // The record lists are filled together by recordBranch_ and share one index. Each
            // branch is rebuilt from its fixed far end to the shifted axis at its recorded height.
            for (size_t i = 0; i < branchEnds.size() && i < branchRadii.size() && i < branchLevels.size(); ++i) {
                const float radius = 1.2f * std::max(branchRadii[i], main->sizeStart);
                // The test runs to the top of the shifted pillar, not to the branch's own level.
                // One blocked branch abandons the whole step.
                if (engine && engine->segmentCollides(branchEnds[i], shiftedTop, radius)) {
                    abandon();
                    return;
                }
                const QVector3D top(shiftedTop.x(), shiftedTop.y(), branchLevels[i]);
                // The upper point becomes the start, and the radii swap along with the points. A
                // far end at 30 and a level of 20 make the far end the start.
                const bool farIsUpper = branchEnds[i].z() >= top.z();
                PartPlan branch = farIsUpper
                                      ? plainPlan(Pillar, branchEnds[i], top, branchRadii[i], main->sizeStart)
                                      : plainPlan(Pillar, top, branchEnds[i], main->sizeStart, branchRadii[i]);
                branch.tiltAngle = tiltFromVertical(branch.start, branch.end);
                branchPlan.push_back(branch);
                if (i < branchTips.size())
                    for (const TipOnPillar& tip : branchTips[i]) {
                        // A tip sits at a fixed fraction of the branch, counted from its start.
                        // With along 0.25 and a branch from height 30 to 10, the tip ends at 25,
                        // while its own start stays on the model.
                        const QVector3D end = branch.start + tip.along * (branch.end - branch.start);
                        PartPlan t = plainPlan(TopTip, tip.start, end, tip.sizeStart, tip.sizeEnd);
                        t.touchDepthStart = tip.touchDepthStart;
                        t.tiltAngle = tiltFromVertical(t.start, t.end);
                        branchPlan.push_back(t);
                    }
            }
            // With kept heights the pillar simply shifts. Otherwise a clear way down leads to the
            // platform and a blocked one to a landing on the model.
            bool land = false;
            if (keepPillarHeights) {
                plan.push_back(planOf(p, p->start + shift, p->end + shift));
            } else if (standsOnPlatform) {
                if (engine && engine->pillarCollides(shiftedTop, 1.2f * main->sizeStart, main->end.z())) {
                    // A base or foot held by the cursor has to stay on the platform, so a blocked
                    // way ends the step instead of turning it into a landing.
                    if (baseOrFoot) {
                        abandon();
                        return;
                    }
                    land = true;
                } else {
                    plan.push_back(planOf(p, p->start + shift, p->end + shift));
                }
            } else if (engine && engine->pillarCollides(shiftedTop, 1.2f * main->sizeStart, plate)) {
                land = true;
            } else if (engine) {
                // The engine adds its parts straight to the group rather than to the plan, so they
                // are picked up after the loop and removed by abandon if the step fails.
                engine->addPillarToPlatform(this, shiftedTop);
                builtToPlatform = true;
            } else {
                plan.push_back(planOf(p, p->start + shift, QVector3D(p->end.x(), p->end.y(), plate) + shift));
                builtToPlatform = true;
            }
            if (land) {
                QVector2D hitXY;
                QVector3D surface;
                // This reads the hit of the collision test made just above. It must come before
                // landPillarOnModel, which runs another test.
                if (!engine || !engine->lastPillarHit(hitXY)) {
                    abandon();
                    return;
                }
                if (!engine->findSurfaceBelow(QVector3D(hitXY.x(), hitXY.y(), shiftedTop.z()), plate,
                                              surface)) {
                    abandon();
                    return;
                }
                // The foot stays on the pillar's axis and six radii above the surface, which
                // leaves height for the legs: radius 0.5 over a surface at 10 gives 13.
                const QVector3D landing(shiftedTop.x(), shiftedTop.y(), surface.z() + 6.0f * main->sizeStart);
                if (!landPillarOnModel(shiftedTop, landing, main, plan)) {
                    abandon();
                    return;
                }
                landed = true;
            }
            break;
        }
        default:
            plan.push_back(planOf(p, p->start + shift, p->end + shift));
            break;
        }
    }
    // Both updates must come before the build loop, which reads the flag to decide whether foot
    // and base are still wanted.
    if (builtToPlatform)
        standsOnPlatform = true;
    if (landed)
        standsOnPlatform = false;

    // What the engine built down to the platform joins the support, except
    // the slanted pillars of its bracing.
    {
        QMutexLocker lock(&mutex);
        for (int i = partsBefore; i < parts.size(); ++i)
            engineMade.push_back(parts[i]);
    }
    std::vector<SupportPart*> slanted;
    for (SupportPart* p : engineMade)
        if (p->type == Pillar && manhattanXY(p->start, p->end) >= tolerance2)
            slanted.push_back(p);
    removeParts(slanted, true);
    // The removed pillars must also leave this list, since what remains in it is selected and
    // searched for the new main pillar.
    engineMade.erase(std::remove_if(engineMade.begin(), engineMade.end(),
                                    [&](SupportPart* p) {
                                        return std::find(slanted.begin(), slanted.end(), p) != slanted.end();
                                    }),
                     engineMade.end());

    std::vector<SupportPart*> made;
    SupportPart* newMain = nullptr;
    for (const PartPlan& part : plan) {
        // A support that rests on the model has no use for a foot or base, unless one of them is
        // what the cursor holds.
        if (!baseOrFoot && !standsOnPlatform && (part.type == PillarFoot || part.type == Base))
            continue;
        const bool vertical = part.type == Pillar && manhattanXY(part.start, part.end) < tolerance2;
        // Slanted pillars come from branchPlan below. Here just the first vertical one is built,
        // and it becomes the new main pillar.
        if (part.type == Pillar && (!vertical || newMain))
            continue;
        SupportPart* built = buildPlanned_(part);
        if (!built)
            continue;
        if (vertical)
            newMain = built;
        made.push_back(built);
    }
    made.insert(made.end(), engineMade.begin(), engineMade.end());
    // When the engine built the pillar, the plan holds none. The slanted ones are already gone, so
    // the first pillar found is vertical.
    if (!newMain)
        for (SupportPart* p : engineMade)
            if (p->type == Pillar) {
                newMain = p;
                break;
            }
    // Tips on branches are kept out of the selection. The next step rebuilds them from their
    // records, whereas a selected tip would have its end shifted with the cursor.
    std::vector<SupportPart*> newTips;
    for (const PartPlan& part : branchPlan) {
        SupportPart* built = buildPlanned_(part);
        if (!built)
            continue;
        if (built->type == TopTip)
            newTips.push_back(built);
        else
            made.push_back(built);
    }

    // This copy must be taken before selectDragResult_ replaces the selection. Tips of the last
    // step are added only if the group still holds them.
    std::vector<SupportPart*> old(selection.begin(), selection.end());
    for (SupportPart* tip : movedTips)
        if (parts.contains(tip))
            old.push_back(tip);
    takeOutForDrag_(old);
    selectDragResult_(made);
    movedTips = newTips;

    // Braces to the supports the gathered pillars were linked with; without
    // one, the nearest neighbour gets them.
    if (newMain) {
        // Braces start no higher than the highest gathered pillar that stays.
        const bool capped = branchTopLevel > newMain->end.z() && branchTopLevel < newMain->start.z();
        // A pillar from 40 down to 0 with a branch level of 25 is braced from 25 downwards. A
        // level of 50 lies above it, and the pillar's own top is used.
        const QVector3D top(newMain->start.x(), newMain->start.y(), capped ? branchTopLevel : newMain->start.z());
        const float width = float(SupportPara::getInstance()->supportCrossWidth);
        std::vector<SupportPart*> braces;
        bool braced = false;
        for (SupportPart* linked : qAsConst(linkedParts)) {
            // The records may outlive the parts, so the pointer is looked up in the group before
            // it is followed.
            if (!parts.contains(linked))
                continue;
            const QVector3D d = linked->start - newMain->start;
            // The axis tests reject distant pillars cheaply before the true distance is compared.
            // With a width of 10, an offset of (6, 8, 0) is exactly 10 away and gets no brace.
            if (std::fabs(d.x()) > width || std::fabs(d.y()) > width || std::fabs(d.z()) > width
                || d.lengthSquared() >= width * width)
                continue;
            const float radii[2] = {newMain->sizeStart, linked->sizeStart};
            std::vector<SupportPart*> some;
            buildBraceZigzag(top, newMain->end, linked->start, linked->end,
                             radii, some);
            braces.insert(braces.end(), some.begin(), some.end());
            braced = true;
        }
        if (!braced)
            addCrossBraces(newMain->start, newMain->end, newMain, braces);
        QMutexLocker lock(&mutex);
        // The braces join the selection so that the next step takes them out together with the
        // other old parts.
        for (SupportPart* b : braces) {
            b->setHighlighted(-1);
            selection.append(b);
        }
    }
    editParts.assign(selection.begin(), selection.end());
    editParts.insert(editParts.end(), movedTips.begin(), movedTips.end());
    // Set last, so that each completed step measures its shift from where the parts now stand.
    dragAnchor = newAnchor;
}
