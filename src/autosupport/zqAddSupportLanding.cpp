// Supports that cannot reach the plate stand on the model below them: with
// one tail, with several tail legs, or, for short gaps, a small pillar.

#include "autosupport/zqAddSupport.h"

#include "autosupport/AddSupportCtx.h"
#include "autosupport/DetermineSupPnt.h"
#include "autosupport/MainSupTreeData.h"
#include "core/Box2f.h"
#include "core/DistanceQueries.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "geometry/QuadTreeBase.h"
#include "support/SupportPara.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace {

// Gives points still open a support that stands on the model. supportRemainingPoints tries
// landOnModel first, then landOnModelWithLegs along the point's direction and once more straight
// down; a true result ends the attempts for that point even when nothing was planned. Parts go
// into plans, while tipEnd and foot on the point record the ends of the pillar between them. The
// indices of the foot parts are handed to routeModelPillars, which may withdraw them, so plans
// must keep its order until then. bridgeToModelBelow works apart from this, with single small
// pillars across short gaps.
const double landingTolerance = 0.002;

bool isNoShape(const QString& shape)
{
    return shape == QLatin1String("None");
}

// The crossing of the grid column under p whose interval holds z; -1 when
// p lies outside the grid or none does. cellOut gets the cell.
int crossingAt(const SupPntGrid* grid, const QVector3D& p, float z, int& cellOut)
{
    cellOut = -1;
    if (!grid || !grid->containsPoint(p.x(), p.y()))
        return -1;
    cellOut = grid->cellIndexOf(p.x(), p.y());
    return findCrossingIndex(grid->cells[size_t(cellOut)], z, z);
}

// The landings a small pillar from P may reach, the one whose face looks
// most straight at P first.
std::vector<QVector3D> bridgeLandingsByFit(const QVector3D& P, float reach,
                                           const std::vector<std::pair<QVector3D, QVector3D>>& landings)
{
    std::vector<std::pair<float, QVector3D>> scored;
    for (const auto& landing : landings) {
        // The sum of the three distances is stricter than the length: with a reach of 5, an offset
        // of (2, 0, 4) is 4.47 long but sums to 6 and is dropped.
        const QVector3D v = P - landing.first;
        // Within reach and no more slanted than 45 degrees.
        if (std::fabs(v.x()) + std::fabs(v.y()) + std::fabs(v.z()) > reach
            || v.x() * v.x() + v.y() * v.y() > v.z() * v.z() || v.lengthSquared() > reach * reach)
            continue;
        const float len = v.length();
        // A landing at P itself passes the limits above and has to go before the division by len.
        if (!(len > 0.0f))
            continue;
        // One over the cosine between the face normal and the line to P: 1 is a perfect fit, 60
        // degrees off scores 2. The sign is ignored, and the floor of 1e-6 keeps a face seen
        // edge-on from dividing by zero.
        scored.emplace_back(1.0f / std::max(std::fabs(QVector3D::dotProduct(v / len, landing.second)), 1e-6f),
                            landing.first);
    }
    // Equal fits keep the order the search found them in.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const std::pair<float, QVector3D>& x, const std::pair<float, QVector3D>& y) {
                         return x.first < y.first;
                     });
    std::vector<QVector3D> ordered;
    ordered.reserve(scored.size());
    for (const auto& entry : scored)
        ordered.push_back(entry.second);
    return ordered;
}

} // namespace

// Casts a vertical segment from the platform height up to just under p and keeps the highest hit.
// That one surface decides: if it is unsuitable the result is false, even when a better one lies
// lower. height is written only on success.
bool zqAddSupport::highestSurfaceBelow_(const QVector3D& p, float topZ, float& height)
{
    const QVector3D low(p.x(), p.y(), ctx->baseZ);
    // Stopping 0.05 short of p keeps a level face through p itself from being hit.
    const QVector3D high(p.x(), p.y(), p.z() - 0.05f);
    const QVector3D box[2] = {QVector3D(p.x(), p.y(), ctx->baseZ), QVector3D(p.x(), p.y(), std::max(topZ, ctx->baseZ))};
    bool found = false;
    float best = 0.0f;
    QVector3D bestNormal;
    int bestElement = -1;
    {
        QMutexLocker lock(&model->_m_mutex);
        MeshIterator it(&model->_m_mesh);
        QVector3D tri[3], n;
        while (it.nextTriangleInBox(box, tri, &n)) {
            const QVector3D normal = QVector3D::normal(tri[0], tri[1], tri[2]);
            QVector3D hit;
            if (!printerHelper::segmentTriangleIntersection(low, high, tri, normal, hit, landingTolerance, true))
                continue;
            if (!found || hit.z() > best) {
                found = true;
                best = hit.z();
                bestNormal = normal;
                bestElement = it.currentTriangleRef().element;
            }
        }
    }
    // A normal with z under 0.1 belongs to a nearly upright wall or a face looking down, and
    // nothing can stand on it.
    if (!found || bestNormal.z() < 0.1f)
        return false;
    // Unless the whole model may carry supports, a landing has to lie on the inner shell. A
    // negative first element means that there is no such shell.
    const bool onInnerShell = model->_m_innerShellFirst >= 0 && bestElement >= model->_m_innerShellFirst &&
                              bestElement <= model->_m_innerShellLast;
    if (!ctx->wholeModel && !onInnerShell)
        return false;
    height = best;
    return true;
}

// Plans one support with a single tail. False hands the point to landOnModelWithLegs; true without
// new plans means that nothing can stand here and the point stays open. Plans and the point are
// written only after the last check, so a false result leaves nothing behind to undo.
bool zqAddSupport::landOnModel(int index, Points& points, Plans& plans)
{
    const SupportPara* para = SupportPara::getInstance();
    AutoSupPnt& p = points[size_t(index)];
    const SupPntGrid* grid = ctx->determination->grid();
    bool small = false;
    if (para->supportMiddleSmallPillarShape == QLatin1String("Cone")) {
        int cell = -1;
        // Looking 0.01 below the point finds the interval under the surface instead of the one
        // that ends at it.
        const int k = crossingAt(grid, p.position, p.position.z() - 0.01f, cell);
        if (k < 0 || grid->cells[size_t(cell)].crossings[size_t(k)].kind != Underside)
            return false;
        const SupPntCrossing& c = grid->cells[size_t(cell)].crossings[size_t(k)];
        small = c.zHigh - c.zLow < ctx->minPillarLength;
    }
    // A small pillar derives its tip from its diameter: for f = 1 the tip is 2 long and widens
    // from 0.5 to 1. The upper depth is capped at half the wall thickness in both cases, so that
    // the tip does not reach through a thin wall.
    auto sizes = [&](bool asSmall, float& depth, float& lowerDepth, float& f, float& D, float& u, float& v) {
        if (asSmall) {
            depth = float(para->supportMiddleSmallPillarUpperContactDepth);
            lowerDepth = float(para->supportMiddleSmallPillarLowerContactDepth);
            f = float(para->supportMiddleSmallPillarDiameter);
            D = 2.0f * f;
            u = f / 2.0f;
            v = f;
        } else {
            depth = float(para->supportTipTouchDepth);
            lowerDepth = float(para->supportTailTouchDepth);
            f = float(para->supportMiddleDiameter);
            D = float(para->supportTipLength);
            u = float(para->supportTipUpDiameter);
            v = float(para->supportTipDownDiameter);
        }
        depth = std::min(depth, p.halfThickness);
    };
    float depth, lowerDepth, f, D, u, v;
    sizes(small, depth, lowerDepth, f, D, u, v);
    const QVector3D n = p.direction;
    const bool ball = !small && !isNoShape(para->supportTouchTipShape);
    QVector3D inner, outer;
    QVector3D s = tipStart_(p, n, depth, ball, &inner, &outer);
    const QVector3D e = p.position + D * n;

    float surface = 0.0f;
    // Only the existence of a surface counts here; its height is not used further on.
    if (!highestSurfaceBelow_(p.position, s.z() - D, surface))
        return true;
    if (!grid || !grid->containsPoint(e.x(), e.y()))
        return false;
    const SupPntCell& endCell = grid->cells[size_t(grid->cellIndexOf(e.x(), e.y()))];
    float t;
    // t is the height at which the pillar ends and the tail begins. A column without crossings has
    // no model surface to measure from, so t is taken from the platform: three diameters above it.
    if (endCell.crossings.empty()) {
        t = 3.0f * f + ctx->baseZ;
    } else {
        const int k = findCrossingIndex(endCell, e.z(), e.z());
        if (k < 0 || endCell.crossings[size_t(k)].kind != Underside)
            return false;
        t = endCell.crossings[size_t(k)].zLow + std::max(f, D);
    }
    // Less than one diameter would be left for the pillar. The point is given up here, without a
    // try with legs.
    if (t > e.z() - f)
        return true;
    QVector3D w(e.x(), e.y(), t);
    std::vector<std::pair<QVector3D, QVector3D>> landings;
    // The division by the root of two gives the sideways extent of a tail of this length at 45
    // degrees: for a length of 2 it is 1.41.
    ctx->determination->collectLandingPoints(e.toVector2D(), t, e.z() - f, std::max(f, D) / 1.41421356f, landings);
    int chosen = -1;
    float bestDot = 0.0f;
    // The landing whose normal points most directly at w wins; on a tie the first one found stays.
    for (int i = 0; i < int(landings.size()); ++i) {
        const QVector3D towards = (w - landings[size_t(i)].first).normalized();
        const float dot = QVector3D::dotProduct(landings[size_t(i)].second, towards);
        if (chosen < 0 || dot > bestDot) {
            chosen = i;
            bestDot = dot;
        }
    }
    if (chosen < 0)
        return false;
    const QVector3D landing = landings[size_t(chosen)].first;

    if (!small && ctx->tipCollides(s, e, 0.6f * v, u / v, true, false))
        return false;
    if (ctx->pillarCollides(e, small ? 0.6f * f : ctx->collisionRadius, t, true, false, small))
        return false;
    bool withBall = ball;
    // With a tip length of 2 and a minimum pillar length of 5, a distance of less than 2 between e
    // and w turns the support into a small pillar. The new tip length is discarded, so e and w
    // stay where the collision tests above checked them.
    if (!small && (e.z() - t) + 1.5f * D < ctx->minPillarLength) {
        small = true;
        float smallDepth, smallTipLength;
        sizes(true, smallDepth, lowerDepth, f, smallTipLength, u, v);
        s = p.position - std::min(float(para->supportMiddleSmallPillarUpperContactDepth), p.halfThickness) * n;
        withBall = false;
    } else if (!small && para->supportTouchTailPoint != 1) {
        // A full-size support with another number of tail legs is built by landOnModelWithLegs. A
        // small pillar keeps its single tail whatever that setting says.
        return false;
    }
    const bool tailBall = !small && !isNoShape(para->supportTouchTailShape);
    const QVector3D a = (w - landing).normalized();
    QVector3D b, tailInner, tailOuter;
    if (tailBall) {
        QVector3D middle;
        ctx->tailLegPoints(landing, a, float(para->supportTouchTailDiameter), tailInner, tailOuter, middle);
        b = middle;
    } else {
        // a points from the landing up to w, so going against it sinks the end of the tail into
        // the model by the contact depth.
        b = landing - lowerDepth * a;
    }
    if (!small && ctx->tipCollides(b, w, 0.6f * v, u / v, false, false))
        return false;
    // A tail flatter than 45 degrees is steepened by raising w. With b at height 1, w at 2 and 3
    // sideways, w moves to 4; if e is at 3.5 it stops at 3.4, below the tip end.
    const float horizontal = (w.toVector2D() - b.toVector2D()).length();
    if (horizontal > std::fabs(w.z() - b.z()))
        w.setZ(b.z() + horizontal > e.z() ? e.z() - 0.1f : b.z() + horizontal);

    if (small)
        planTip_(p, s, e, false, inner, outer, plans, true, u / 2.0f, v / 2.0f);
    else
        planTip_(p, s, e, withBall, inner, outer, plans);
    plans.push_back(SupPartPlan::ball(e, f / 2.0f));
    // No part is planned for the pillar itself: tipEnd and foot carry its ends to the later steps,
    // and routing may still raise the foot.
    p.tipEnd = e;
    p.foot = w;
    p.state = SupPntLanded;
    if (small) {
        p.smallPillar = 1;
        p.smallPillarRadii[0] = p.smallPillarRadii[1] = f / 2.0f;
    }
    // The ball at w has to follow the one at e: supportRemainingPoints searches backwards and
    // takes the last joint ball as part of the foot.
    plans.push_back(SupPartPlan::ball(w, f / 2.0f));
    plans.push_back(small ? SupPartPlan::sized(SupPartPlan::Tail, b, w, u / 2.0f, v / 2.0f)
                          : SupPartPlan::make(SupPartPlan::Tail, b, w));
    if (tailBall)
        plans.push_back(SupPartPlan::make(SupPartPlan::TailBall, tailInner, tailOuter));
    return true;
}

// Plans a full-size support whose foot spreads into several tails. False means that this direction
// failed and the caller may try straight down; true without plans means that the gap is too short
// for a pillar, which another direction would not change.
bool zqAddSupport::landOnModelWithLegs(int index, Points& points, Plans& plans, bool vertical)
{
    const SupportPara* para = SupportPara::getInstance();
    AutoSupPnt& p = points[size_t(index)];
    const float D = float(para->supportMiddleDiameter);
    const float L = float(para->supportTipLength);
    const float down = float(para->supportTipDownDiameter);
    const float ratio = float(para->supportTipUpDiameter) / down;
    const bool ball = !isNoShape(para->supportTouchTipShape);
    const bool tailBall = !isNoShape(para->supportTouchTailShape);
    const int legCount = para->supportTouchTailPoint;
    const QVector3D n = p.direction;
    QVector3D inner, outer;
    const QVector3D s =
        tipStart_(p, n, std::min(float(para->supportTipTouchDepth), p.halfThickness), ball, &inner, &outer);
    const QVector3D vtip(p.position.x(), p.position.y(), s.z() - L);
    float C = 0.0f;
    if (!highestSurfaceBelow_(p.position, s.z() - L, C))
        return false;
    if (p.position.z() - C < float(para->supportLengthMin) || p.position.z() - C < ctx->minPillarLength)
        return true;
    // Dividing by 2.1 lets tip and foot take one share each in a tight gap and leaves a little
    // between them: a gap of 2.1 gives J = 1, a tip of at most 1 when slanted, and 0.1 to spare.
    const float J = (s.z() - C) / 2.1f;
    const SupPntGrid* grid = ctx->determination->grid();
    // Changes C as well as returning the tip end: C becomes the surface under the slanted end, or
    // stays the one under the point when vtip is returned. W is built from C, so T has to be
    // computed before it.
    auto slantedEnd = [&](float k) {
        const QVector3D t = s + k * n;
        int cell = -1;
        const int c = crossingAt(grid, t, t.z(), cell);
        if (c > 0 && grid->cells[size_t(cell)].crossings[size_t(c)].kind == Underside) {
            C = grid->cells[size_t(cell)].crossings[size_t(c)].zLow;
            return t;
        }
        return vtip;
    };
    QVector3D T;
    QVector3D W;
    if (J < L + 4.0f * D) {
        T = vertical ? vtip : slantedEnd(std::min(J, L));
        W = QVector3D(T.x(), T.y(), C + std::min(2.1f * D, J));
    } else {
        T = vertical ? vtip : slantedEnd(L);
        W = QVector3D(T.x(), T.y(), C + 3.0f * D);
    }
    if (ctx->tipCollides(s, T, 0.6f * down, ratio, true, false) ||
        ctx->pillarCollides(T, ctx->collisionRadius, W.z(), true, false, false))
        return false;
    std::vector<TailLeg> legs = ctx->findTailLegs(W, T.z(), tailBall, float(para->supportTouchTailDiameter), D,
                                                  float(para->supportTipUpDiameter), down, legCount);
    if (legs.empty())
        return false;
    planTip_(p, s, T, ball, inner, outer, plans);
    plans.push_back(SupPartPlan::ball(T, 0.5f * D));
    p.tipEnd = T;
    p.foot = W;
    p.state = SupPntLanded;
    plans.push_back(SupPartPlan::ball(W, 0.5f * D));
    // A straight tail under W joins the legs unless three were asked for and found. It fills in
    // for a missing leg, as when two of three were found, or replaces the last: of four legs
    // found, three stay beside it.
    if (int(legs.size()) < legCount || legCount != 3) {
        const QVector3D g(T.x(), T.y(), C);
        const QVector3D a = (W - g).normalized();
        QVector3D b, bi, bo;
        if (tailBall) {
            QVector3D middle;
            ctx->tailLegPoints(g, a, float(para->supportTouchTailDiameter), bi, bo, middle);
            b = middle;
        } else {
            b = g - float(para->supportTailTouchDepth) * a;
        }
        // If the straight tail is blocked, the legs found stay as they are, even when fewer than
        // asked for.
        if (!ctx->tipCollides(b, W, 0.6f * down, ratio, false, false)) {
            plans.push_back(SupPartPlan::make(SupPartPlan::Tail, b, W));
            if (int(legs.size()) == legCount && legCount != 3)
                legs.pop_back();
            if (tailBall)
                plans.push_back(SupPartPlan::make(SupPartPlan::TailBall, bi, bo));
        }
    }
    for (const TailLeg& leg : legs) {
        plans.push_back(SupPartPlan::make(SupPartPlan::Tail, leg.tailEnd, W));
        if (tailBall)
            plans.push_back(SupPartPlan::make(SupPartPlan::TailBall, leg.ballInner, leg.ballOuter));
    }
    return true;
}

// Returns true when the run was cancelled. Points that no attempt could support stay open.
bool zqAddSupport::supportRemainingPoints(Points& points, Plans& plans)
{
    int open = 0;
    for (const AutoSupPnt& p : points)
        if (p.state == SupPntOpen)
            ++open;
    FootPlans footPlans;
    int k = 0;
    int lastStep = 77;
    for (int i = 0; i < int(points.size()); ++i) {
        if (points[size_t(i)].state != SupPntOpen)
            continue;
        // Progress runs from 77 to 87 percent: with 20 open points, the eleventh gives 82.
        // Cancelling is checked only when the step changes, so at most ten times in this loop.
        const int step = int(10.0 * k / open + 77.5);
        ++k;
        if (step != lastStep) {
            lastStep = step;
            if (cancelled_())
                return true;
            progress_(float(step) / 100.0f);
        }
        const size_t before = plans.size();
        if (!landOnModel(i, points, plans) && !landOnModelWithLegs(i, points, plans, false)) {
            // The new direction stays on the point even if this attempt fails too. Its result is
            // not needed, since the plan count and the state below tell whether something was
            // built.
            points[size_t(i)].direction = QVector3D(0, 0, -1);
            landOnModelWithLegs(i, points, plans, true);
        }
        if (plans.size() == before || points[size_t(i)].state != SupPntLanded)
            continue;
        // Indices are stored because plans keeps growing, which would invalidate pointers into it.
        std::vector<int>& feet = footPlans[i];
        for (size_t j = before; j < plans.size(); ++j)
            if (plans[j].kind == SupPartPlan::Tail || plans[j].kind == SupPartPlan::TailBall)
                feet.push_back(int(j));
        for (size_t j = plans.size(); j-- > 0;)
            if (plans[j].kind == SupPartPlan::JointBall) {
                feet.push_back(int(j));
                break;
            }
    }
    if (routeModelPillars(points, plans, footPlans))
        return true;
    // Runs after routing, because pillars hung on neighbours have left the landed state by then.
    // Those that kept their own foot are entered as obstacles and neighbours for later lookups,
    // marked as standing on the model.
    for (AutoSupPnt& p : points) {
        if (p.state != SupPntLanded || p.smallPillar)
            continue;
        auto* r = new MainSupTreeData;
        r->pos = p.tipEnd.toVector2D();
        r->topZ = p.tipEnd.z();
        r->lowZ = p.foot.z();
        r->state = PillarOnModel;
        ctx->pointTreeItems.push_back(r);
        if (ctx->pointTree)
            ctx->pointTree->insert(r, Box2f::fromPoint(r->pos));
        p.state = SupPntHandled;
    }
    return false;
}

void zqAddSupport::bridgeToModelBelow(Points& points, Plans& plans)
{
    if (!ctx->wholeModel)
        return;
    const float a = ctx->minPillarLength;
    const float w = ctx->smallPillarRadius;
    std::vector<std::pair<QVector3D, QVector3D>> landings;
    for (AutoSupPnt& point : points) {
        if (point.state != SupPntOpen)
            continue;
        const QVector3D P = point.position;
        landings.clear();
        // The search starts 0.01 below the point, so that the point's own surface is left out.
        ctx->determination->collectLandingPoints(P.toVector2D(), P.z() - a, P.z() - 0.01f, a / 1.41421356f, landings);
        // The best facing landing is often blocked where the two faces
        // close in on each other; one a little beside it may still take
        // the pillar, and without one the point starts a region in mid-air.
        for (const QVector3D& c : bridgeLandingsByFit(P, a, landings))
            if (bridgeClears_(P, c)) {
                // The first landing that clears is taken. If none does, the point stays open.
                SupPartPlan plan = SupPartPlan::make(SupPartPlan::SmallPillar, P, c);
                plan.startRadius = plan.endRadius = w;
                plan.contact = point.contact();
                plans.push_back(plan);
                point.state = SupPntHandled;
                break;
            }
    }
}

// True when a small pillar from P to c is long enough to have a direction and runs free of the
// model.
bool zqAddSupport::bridgeClears_(const QVector3D& P, const QVector3D& c)
{
    const float w = ctx->smallPillarRadius;
    const QVector3D v = P - c;
    if (std::fabs(v.x()) <= 0.01f && std::fabs(v.y()) <= 0.01f && std::fabs(v.z()) <= 0.01f)
        return false;
    if (ctx->crossSegmentCollides(P, c, w + 0.2f))
        return false;
    const float len = v.length();
    // The ends touch the model by design, so they are cut off before the test: with w = 0.5 and a
    // length of 4, the part from 0.75 to 3.25 is tested. Up to four radii, here 2, the cross test
    // above has to suffice.
    const float H = std::min(1.5f * w, len / 2.0f);
    const QVector3D A = P - H * v / len, B = c + H * v / len;
    return !(len > 4.0f * w && ctx->segmentCollides(A, B, w, 0));
}
