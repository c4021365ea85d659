/*
 * Turns a model point and its normal into support parts by testing candidate shapes for collisions
 * and handing the accepted one to the context. The longer place overload loads settings into the
 * shared context and contact record, then calls the forms in turn; a click can run through the
 * whole series, while a job takes a shorter path. The forms read the base level, tip length and
 * contact from that state, so place has to run before them. Full-size columns from placeToBase,
 * placeShort and placeOnModel go on to braceToNeighbour, which picks a neighbour and passes both
 * axes to addCrossBraces.
 */
#include "autosupport/SingleSupportPlacer.h"

#include "autosupport/AddSupportCtx.h"
#include "autosupport/DetermineSupPnt.h"
#include "core/DistanceQueries.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/SupportSetPort.h"
#include "settings/CurrentMachinePara.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "autosupport/CompassDirections.h"

#include <QMutexLocker>
#include <QString>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool touchTipShape()
{
    return SupportPara::getInstance()->supportTouchTipShape != QLatin1String("None");
}

float baseThickness(const AddSupportCtx* ctx)
{
    const SupportPara* para = SupportPara::getInstance();
    return float(ctx->raftPresent ? para->raftThickness : para->supportBottomThickness);
}

// A direction with no heading cannot be turned onto the cone; it is taken
// as straight down, which every form can build.
QVector3D clampToCone(const QVector3D& dir, float c)
{
    // For a unit vector, -z is the cosine of its angle to straight down, so a value of at least c
    // means dir is already inside the cone and is returned unchanged.
    if (QVector3D::dotProduct(QVector3D(0, 0, -1), dir) >= c)
        return dir;
    const float h2 = dir.x() * dir.x() + dir.y() * dir.y();
    if (!(h2 > 0.0f))
        return QVector3D(0, 0, -1);
    // Scaling x and y to a joint length of sqrt(1 - c*c) and setting z to -c gives a unit vector
    // on the cone with the same heading. With 45 degrees and dir (1, 0, 0), c and s are both about
    // 0.707 and the result is (0.707, 0, -0.707).
    const float s = std::sqrt((1.0f - c * c) / h2);
    return QVector3D(dir.x() * s, dir.y() * s, -c);
}

} // namespace

SingleSupportPlacer::SingleSupportPlacer(AddSupportCtx* context) : ctx(context)
{
    contact.clearance = 0.0f;
}

QVector3D SingleSupportPlacer::limitDirToAngle(const QVector3D& dir, double angle)
{
    return clampToCone(dir, float(std::cos(angle * 3.141592653589793 / 180.0)));
}

bool SingleSupportPlacer::tipHits_(const QVector3D& c, const QVector3D& t) const
{
    const SupportPara* para = SupportPara::getInstance();
    const float down = float(para->supportTipDownDiameter);
    return ctx->tipCollides(c, t, 0.6f * down, float(para->supportTipUpDiameter) / down, true, false);
}

// Without a ball, inner and outer are left untouched, so callers must test the same flag before
// they pass them to addTipBall.
QVector3D SingleSupportPlacer::contactSide_(const QVector3D& p, const QVector3D& d, float depth, bool withBall,
                                            QVector3D& inner, QVector3D& outer) const
{
    if (!withBall)
        return p - d * depth;
    QVector3D middle;
    ctx->tipBallPoints(p, d, depth, inner, outer, middle);
    return middle;
}

void SingleSupportPlacer::addJoint_(const QVector3D& q) const
{
    ctx->addJointBall(q, float(0.52 * SupportPara::getInstance()->supportMiddleDiameter), ctx->symmetryOn);
}

// In tree mode the column is built in two sections and the lower one is returned, so a caller that
// braces the result braces only the part below the joint.
SupportPart* SingleSupportPlacer::columnDown_(const QVector3D& k0)
{
    SupportSetPort* editor = SupportSetPort::instance();
    if (editor->addKindName() != QLatin1String("add-tree")) {
        QVector3D bottom(k0.x(), k0.y(), ctx->baseZ);
        return ctx->addPillar(k0, bottom, ctx->symmetryOn, false, 0.0f, 0.0f);
    }
    // A tree trunk: a joint part way down, where later branches join.
    const float D = float(SupportPara::getInstance()->supportMiddleDiameter);
    QVector3D k = k0;
    // The joint sits 2.5 D below the top of a tall column and halfway down a shorter one; both
    // rules agree at a height of 5 D. With D = 1, a column of height 8 gets its joint 2.5 down,
    // one of height 4 gets it 2 down.
    if (k0.z() - ctx->baseZ > 5.0f * D)
        k.setZ(k0.z() - 2.5f * D);
    else
        k.setZ(0.5f * (k0.z() + ctx->baseZ));
    QVector3D trunkTop = k;
    ctx->addPillar(k0, trunkTop, ctx->symmetryOn, false, 0.0f, 0.0f);
    addJoint_(k);
    QVector3D floor(k.x(), k.y(), ctx->baseZ);
    SupportPart* trunk = ctx->addPillar(k, floor, ctx->symmetryOn, false, 0.0f, 0.0f);
    // A support that is itself a continuation leaves the editor's flag as it is, but the anchor
    // below moves to the newest joint in both cases.
    if (!treeContinuation)
        editor->treeContinuation = true;
    editor->treeAnchor = k;
    editor->treeAnchorKnown = true;
    return trunk;
}

bool SingleSupportPlacer::place(const QVector3D& p, const QVector3D& n, bool interactive, bool force,
                                bool continuation)
{
    if (!ctx->model)
        return false;
    // The negated sum of the model's z position and lift expresses the plate's height in the
    // coordinates of p, so baseZ can be compared with p.z directly.
    return place(p, n, interactive, force, continuation, -(ctx->model->_m_position.z() + ctx->model->_m_lift));
}

// Force overrides only the busy state; a model and a prepared or refreshed context are still
// required. The order of the forms is the order of preference, since the first one that reports
// success ends the call.
bool SingleSupportPlacer::place(const QVector3D& p, const QVector3D& n, bool interactive, bool force,
                                bool continuation, float platformLevel)
{
    if ((ctx->busy && !force) || !(ctx->prepared || ctx->refreshed) || !ctx->model)
        return false;
    const SupportPara* para = SupportPara::getInstance();
    const float D = float(para->supportMiddleDiameter);
    ctx->interactive = interactive;
    ctx->baseZ = platformLevel;
    // Only a click takes the tip length from the settings; a job keeps the length already in the
    // context.
    if (interactive)
        ctx->tipLength = para->supportTipLength;
    if (SupportSetPort::instance()->editorState() != QLatin1String("edit"))
        ctx->maxConnectAngle = float(para->supportMiddleMaxConnectAngle);
    // A raft box whose minX exceeds its maxX counts as empty, which means no raft.
    ctx->raftPresent = ctx->group && ctx->group->raftBox.minX <= ctx->group->raftBox.maxX;
    // A regular pillar on the model needs room for two tips and two diameters, or the configured
    // minimum if that is larger. Tip length 2, D = 1 and a minimum of 5 give 6.
    ctx->minPillarLength = float(std::max(2.0 * para->supportTipLength + 2.0 * D, para->supportLengthMin));
    const float L = float(ctx->tipLength);
    const float h = p.z() - ctx->baseZ;
    // The point must be at least one tip length above the plate, plus half the ball diameter when
    // the tip has a ball. Lower points are refused before any form is tried.
    if (touchTipShape() ? h < L + float(para->supportTouchTipDiameter) / 2.0f : h < L)
        return false;
    treeContinuation = continuation;
    ctx->smallPillarEnabled = para->supportMiddleSmallPillarShape != QLatin1String("None");
    ctx->smallPillarRadius = float(0.5 * para->supportMiddleSmallPillarDiameter);
    ctx->smallPillarUpperDepth = float(para->supportMiddleSmallPillarUpperContactDepth);
    ctx->smallPillarLowerDepth = float(para->supportMiddleSmallPillarLowerContactDepth);
    contact.point = p;
    contact.normal = n;
    contact.flag = 0;
    if (interactive && placeBridge(p, n))
        return true;
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    double pitch = 0.0;
    // The resolutions are divisors, so a machine without them leaves pitch at 0 and the clearance
    // falls back to a tenth of the pillar diameter. With D = 1 and a pitch of 0.05 the clearance
    // is 0.25 and the collision radius 0.75.
    if (machine->resolutionX > 0 && machine->resolutionY > 0)
        pitch = std::max(machine->machineDepth / machine->resolutionY, machine->machineWidth / machine->resolutionX);
    ctx->clearance = float(std::max(0.1 * D, 5.0 * pitch));
    ctx->collisionRadius = D / 2.0f + ctx->clearance;
    // A job whose partner foot is free accepts only a column to the plate and stops if none fits.
    // Other jobs skip this form, while a click that fails here carries on with the remaining ones.
    if (interactive || ctx->partnerFootFree) {
        if (SupportPart* pillar = placeToBase(p, n)) {
            braceToNeighbour(pillar->start, pillar->end, pillar, true);
            return true;
        }
        if (!interactive)
            return false;
    }
    SupportPart* pillar = nullptr;
    if (placeShort(p, pillar))
        return true;
    // Both failure codes, 1 and 2, are treated alike here: a job gives up and a click goes on to
    // the small pillar.
    if (placeOnModel(p, n) == 0)
        return true;
    if (!interactive)
        return false;
    placeSmallPillar(p, n);
    return true;
}

// Hangs the support between two existing vertical pillars: a tip, a short stem down to B, and two
// struts that fall at 45 degrees from B to the pillars. It returns false as soon as one of these
// pieces does not fit or no suitable pair exists.
bool SingleSupportPlacer::placeBridge(const QVector3D& p, const QVector3D& n)
{
    const SupportPara* para = SupportPara::getInstance();
    const float D = float(para->supportMiddleDiameter);
    const float L = float(ctx->tipLength);
    const float R = ctx->collisionRadius;
    const QVector3D d = limitDirToAngle(n, ctx->maxConnectAngle);
    const float e = ctx->rayHitDistance(float(para->supportTipTouchDepth), p, -d);
    const bool ball = touchTipShape();
    QVector3D inner, outer;
    const QVector3D c = contactSide_(p, d, e, ball, inner, outer);
    const QVector3D T = c + d * L;
    if (tipHits_(c, T))
        return false;
    const QVector3D B(T.x(), T.y(), T.z() - 0.3f * L - 2.0f * D);
    if (ctx->pillarCollides(T, R, B.z(), false, false, false))
        return false;
    SupportGroup* group = ctx->group;
    if (!group)
        return false;
    std::vector<SupportPart*> candidates;
    {
        QMutexLocker lock(&group->mutex);
        for (SupportPart* part : group->parts) {
            // The comparison is on radii: pillars clearly thinner than the current setting cannot
            // carry a strut, and the 0.01 absorbs rounding.
            if (!group->isVerticalPillar(part) || part->sizeStart < 0.5f * D - 0.01f)
                continue;
            const QVector2D off = part->start.toVector2D() - B.toVector2D();
            if (std::fabs(off.x()) <= 5.0f * D && std::fabs(off.y()) <= 5.0f * D &&
                off.lengthSquared() < 25.0f * D * D)
                candidates.push_back(part);
        }
    }
    if (candidates.size() < 2)
        return false;
    int bi = -1, bj = -1;
    float best = 0.0f;
    for (size_t i = 0; i < candidates.size(); ++i)
        for (size_t j = i + 1; j < candidates.size(); ++j) {
            const QVector2D ui = (candidates[i]->start.toVector2D() - B.toVector2D()).normalized();
            const QVector2D uj = (candidates[j]->start.toVector2D() - B.toVector2D()).normalized();
            // The pillars must stand at least 120 degrees apart as seen from B, so that B hangs
            // between them. A pillar exactly above or below B normalizes to a zero vector, gives a
            // product of 0 and is rejected as well.
            if (QVector2D::dotProduct(ui, uj) > -0.5f)
                continue;
            const float d2 = (candidates[i]->start.toVector2D() - candidates[j]->start.toVector2D()).lengthSquared();
            // Among the pairs that pass, the one whose pillars stand closest together wins; on a
            // tie the earlier pair stays.
            if (bi < 0 || d2 < best) {
                bi = int(i);
                bj = int(j);
                best = d2;
            }
        }
    if (bi < 0)
        return false;
    const SupportPart* I = candidates[size_t(bi)];
    const SupportPart* J = candidates[size_t(bj)];
    // The strut drops as far as it runs sideways. From B at z 20 to a pillar 3 away, it meets the
    // axis at z 17.
    const float M = B.z() - (I->start.toVector2D() - B.toVector2D()).length();
    const QVector3D toI(I->start.x(), I->start.y(), M);
    // The meeting point must stay two radii away from both ends of the pillar, so the strut joins
    // its shaft and not its tip or foot.
    if (!(I->end.z() + 2.0f * I->sizeEnd <= M && M <= I->start.z() - 2.0f * I->sizeStart) ||
        ctx->segmentCollides(B, toI, R, 1))
        return false;
    const float Q = B.z() - (J->start.toVector2D() - B.toVector2D()).length();
    const QVector3D toJ(J->start.x(), J->start.y(), Q);
    if (!(Q >= ctx->baseZ + D + baseThickness(ctx)) ||
        !(J->end.z() + 2.0f * J->sizeEnd <= Q && Q <= J->start.z() - 2.0f * J->sizeStart) ||
        ctx->segmentCollides(B, toJ, R, 1))
        return false;
    const bool mirror = ctx->symmetryOn;
    const float iRadius = I->sizeStart, jRadius = J->sizeStart;
    if (ball)
        ctx->addTipBall(inner, outer, mirror);
    contact.clearance = e;
    ctx->addTipPart(c, T, contact, mirror, false, 0.0f, 0.0f);
    addJoint_(T);
    QVector3D bottom = B;
    ctx->addPillar(T, bottom, mirror, false, 0.0f, 0.0f);
    addJoint_(B);
    ctx->addStrut(B, toI, mirror, true, D / 2.0f, iRadius);
    ctx->addStrut(B, toJ, mirror, true, D / 2.0f, jRadius);
    return true;
}

// First tries a column straight under the tip. If that is blocked, it looks for free columns
// nearby and reaches the nearest usable one with a 45 degree strut. Returns the pillar standing on
// the plate, or null with nothing built.
SupportPart* SingleSupportPlacer::placeToBase(const QVector3D& p, const QVector3D& n)
{
    const SupportPara* para = SupportPara::getInstance();
    const float D = float(para->supportMiddleDiameter);
    const float L = float(ctx->tipLength);
    const float R = ctx->collisionRadius;
    const bool ball = touchTipShape();
    const bool mirror = ctx->symmetryOn;
    const QVector3D d = clampToCone(n, std::cos(float(ctx->maxConnectAngle * 3.1416 / 180.0)));
    const float e = ctx->rayHitDistance(float(para->supportTipTouchDepth), p, -d);
    QVector3D inner, outer;
    const QVector3D c = contactSide_(p, d, e, ball, inner, outer);
    const QVector3D T = c + d * L;
    if (tipHits_(c, T))
        return nullptr;
    if (!ctx->pillarCollides(T, R, ctx->baseZ, false, false, false)) {
        if (ball)
            ctx->addTipBall(inner, outer, mirror);
        contact.clearance = e;
        ctx->addTipPart(c, T, contact, mirror, false, 0.0f, 0.0f);
        addJoint_(T);
        return columnDown_(T);
    }
    const SupPntGrid* grid = ctx->determination->grid();
    if (!grid || grid->cellSizeX <= 0.0)
        return nullptr;
    const QVector3D q(p.x(), p.y(), p.z() - 0.8f * L);
    const float S = std::min(12.0f * D, 2.0f * R);
    std::vector<QVector2D> found;
    const std::vector<QVector2D> directions(std::begin(compassDirections), std::end(compassDirections));
    // The step count covers the distance S in grid cells, rounded down after adding one: S = 1.5
    // over cells of 0.5 gives 4.
    ctx->determination->findFreeColumns(q, directions, S, int(S / float(grid->cellSizeX) + 1.0f), found);
    for (const QVector2D& dir : compassDirections)
        ctx->determination->findEscapePoint(q, dir, D / 10.0f, 15.0f * D - D / 2.0f, ctx->baseZ + D / 2.0f, found);
    // Nearer columns come first, because the loop below builds the first one that fits. The stable
    // sort keeps columns at equal distance in the order they were found, free columns before
    // escape points.
    std::stable_sort(found.begin(), found.end(), [&](const QVector2D& a, const QVector2D& b) {
        return (a - p.toVector2D()).lengthSquared() < (b - p.toVector2D()).lengthSquared();
    });
    for (const QVector2D& g : found) {
        const QVector2D o = g - p.toVector2D();
        const QVector3D slant = QVector3D(o.x(), o.y(), -o.length()).normalized();
        std::vector<QVector3D> trials;
        // The tip may follow the surface normal only if that does not lead away from the column;
        // otherwise the vertical tip is tried first. The slant direction points at the column, 45
        // degrees down.
        if (QVector2D::dotProduct(d.toVector2D(), o) >= 0.0f)
            trials = {d, slant, QVector3D(0, 0, -1)};
        else
            trials = {QVector3D(0, 0, -1), slant};
        for (const QVector3D& t : trials) {
            QVector3D ti, to;
            const QVector3D ct = contactSide_(p, t, e, ball, ti, to);
            const QVector3D V = ct + t * L;
            if (tipHits_(ct, V))
                continue;
            // C lies on the column's axis, as far below the tip end V as the column is away
            // sideways. With V at z 30 and the column 4 away, C is at z 26.
            const QVector3D C(g.x(), g.y(), V.z() - (g - V.toVector2D()).length());
            if (ctx->segmentCollides(V, C, R, 1) || ctx->pillarCollides(C, R, ctx->baseZ, false, true, false))
                continue;
            if (ball)
                ctx->addTipBall(ti, to, mirror);
            contact.clearance = e;
            ctx->addTipPart(ct, V, contact, mirror, false, 0.0f, 0.0f);
            addJoint_(V);
            ctx->addStrut(V, C, mirror, false, 0.0f, 0.0f);
            addJoint_(C);
            return columnDown_(C);
        }
    }
    return nullptr;
}

// Builds a vertical support directly under p. A true result may leave pillar unset, as the thin
// strut has no pillar to report.
bool SingleSupportPlacer::placeShort(const QVector3D& p, SupportPart*& pillar)
{
    const SupportPara* para = SupportPara::getInstance();
    const float D = float(para->supportMiddleDiameter);
    const float L = float(ctx->tipLength);
    const float depth = float(para->supportTipTouchDepth);
    const bool mirror = ctx->symmetryOn;
    // There is no height left for a tip and a pillar. With D = 1 and L = 2 the limit is 2.7, so a
    // point 2.5 above the plate gets one thin strut.
    if (p.z() - ctx->baseZ < 0.6f * D + L + 0.1f) {
        ctx->addThinStrut(p, QVector3D(p.x(), p.y(), ctx->baseZ), mirror);
        return true;
    }
    // The drop starts 0.1 below p, so the surface that p lies on is not taken for an obstacle.
    if (ctx->dropHitsModel(QVector3D(p.x(), p.y(), p.z() - 0.1f), ctx->baseZ))
        return false;
    const QVector3D T(p.x(), p.y(), p.z() - L + depth);
    if (ctx->pillarCollides(T, ctx->collisionRadius, ctx->baseZ, false, false, false))
        return false;
    const bool ball = touchTipShape();
    QVector3D inner, outer;
    const QVector3D c = ball ? contactSide_(p, QVector3D(0, 0, -1), depth, true, inner, outer)
                             : p + QVector3D(0, 0, depth);
    if (tipHits_(c, T))
        return false;
    if (ball)
        ctx->addTipBall(inner, outer, mirror);
    contact.clearance = ctx->rayHitDistance(depth, p, -contact.normal);
    ctx->addTipPart(c, T, contact, mirror, false, 0.0f, 0.0f);
    addJoint_(T);
    QVector3D bottom(T.x(), T.y(), ctx->baseZ);
    pillar = ctx->addPillar(T, bottom, mirror, false, 0.0f, 0.0f);
    if (pillar)
        braceToNeighbour(T, bottom, pillar, true);
    return true;
}

// Stands the support on the model surface below p: tip, pillar, and one or more tail legs that
// spread from a common foot. The sizes may change to those of the small pillar at two points,
// before the layout or after it.
int SingleSupportPlacer::placeOnModel(const QVector3D& p, const QVector3D& n)
{
    const SupportPara* para = SupportPara::getInstance();
    const SupPntGrid* grid = ctx->determination->grid();
    if (!grid)
        return 2;
    const QVector3D d = limitDirToAngle(n, 45.0);
    float a = float(para->supportMiddleDiameter);
    float c = float(ctx->tipLength);
    float s0 = float(para->supportTipUpDiameter), s1 = float(para->supportTipDownDiameter);
    float r0 = s0 / 2.0f, r1 = s1 / 2.0f;
    float depthLimit = float(para->supportTipTouchDepth);
    bool smallSizes = false;
    // Replaces only the pillar diameter, the tip radii and the depth limit. The first caller also
    // sets the tip length and tip diameters, while the second keeps the tip end and foot already
    // laid out.
    auto useSmall = [&]() {
        smallSizes = true;
        a = float(para->supportMiddleSmallPillarDiameter);
        r0 = a / 4.0f;
        r1 = a / 2.0f;
        depthLimit = float(para->supportMiddleSmallPillarUpperContactDepth);
    };
    if (para->supportMiddleSmallPillarShape == QLatin1String("Cone")) {
        if (!grid->containsPoint(p.x(), p.y()))
            return 2;
        const SupPntCell& cell = grid->cells[size_t(grid->cellIndexOf(p.x(), p.y()))];
        if (cell.crossings.empty())
            return 2;
        // Samples the column from 0.1 to 1.0 below p to find the empty interval under the surface.
        // If that gap is lower than minPillarLength, the small sizes apply from the start: with a
        // minimum of 6, a gap of 4 does so.
        for (int step = 1; step <= 10; ++step) {
            const float z = p.z() - 0.1f * float(step);
            const int k = findCrossingIndex(cell, z, z);
            if (k < 0)
                return 2;
            const SupPntCrossing& cr = cell.crossings[size_t(k)];
            if (cr.kind != Underside)
                continue;
            if (ctx->minPillarLength > cr.zHigh - cr.zLow) {
                useSmall();
                c = 2.0f * a;
                s0 = a / 2.0f;
                s1 = a;
            }
            break;
        }
    }
    const bool ball = touchTipShape() && !smallSizes;
    const float e = ctx->rayHitDistance(depthLimit, p, QVector3D(0, 0, 1));
    QVector3D inner, outer;
    QVector3D c0 = contactSide_(p, d, e, ball, inner, outer);
    // The highest face below the contact side.
    float top = c0.z() - depthLimit - 0.05f + (ball ? s0 / 2.0f : 0.0f);
    bool found = false;
    float F = 0.0f;
    QVector3D faceNormal;
    {
        // The mutex is held for the whole walk over the mesh. Both box corners are p, so only
        // triangles in the vertical line through p matter, and the highest hit is kept.
        QMutexLocker lock(&ctx->model->_m_mutex);
        MeshIterator it(&ctx->model->_m_mesh);
        const QVector2D box[2] = {p.toVector2D(), p.toVector2D()};
        QVector3D tri[3], nn;
        const QVector3D low(p.x(), p.y(), ctx->baseZ), high(p.x(), p.y(), top);
        while (it.nextTriangleInColumn(box, tri, &nn)) {
            const QVector3D fn = QVector3D::normal(tri[0], tri[1], tri[2]);
            QVector3D hit;
            if (!printerHelper::segmentTriangleIntersection(low, high, tri, fn, hit, 0.002, true))
                continue;
            if (!found || hit.z() > F) {
                found = true;
                F = hit.z();
                faceNormal = fn;
            }
        }
    }
    // A highest face that looks down is no ground to stand on, so it counts the same as no face.
    if (!found || faceNormal.z() < 0.0f)
        return 1;
    // The gap must hold a tip, a tail of the same length and one pillar diameter. With c = 2 and a
    // = 1 it needs at least 5.
    if (2.0f * c + a > c0.z() - F)
        return 2;
    // K is a little less than half the gap, so tip and tail cannot meet when both are limited by
    // it. With a = 1 and c = 2, a gap of 8.4 gives K = 4, a full tip and a rise of 2.1; a gap of
    // 21 gives K = 10 and a rise of 3.
    const float K = (c0.z() - F) / 2.1f;
    QVector3D tipEnd;
    float rise;
    if (K < 3.0f * a + c + a) {
        tipEnd = c0 + d * std::min(K, c);
        rise = std::min(K, 2.1f * a);
    } else {
        tipEnd = c0 + d * c;
        rise = 3.0f * a;
    }
    float surface = F;
    bool onUnderside = false;
    if (grid->containsPoint(tipEnd.x(), tipEnd.y())) {
        const SupPntCell& cell = grid->cells[size_t(grid->cellIndexOf(tipEnd.x(), tipEnd.y()))];
        const int k = findCrossingIndex(cell, tipEnd.z(), tipEnd.z());
        // A slanted tip can end over another surface than p, so the ground is looked up again
        // there. Interval 0 is excluded because it has no model surface beneath it. If the lookup
        // fails, the tip turns vertical and stands over the known height F.
        if (k > 0 && cell.crossings[size_t(k)].kind == Underside) {
            surface = cell.crossings[size_t(k)].zLow;
            onUnderside = true;
        }
    }
    if (!onUnderside)
        tipEnd = QVector3D(p.x(), p.y(), c0.z() - c);
    QVector3D foot(tipEnd.x(), tipEnd.y(), surface + rise);
    if (!smallSizes && tipHits_(c0, tipEnd))
        return 2;
    const float radius = smallSizes ? 0.6f * a : ctx->collisionRadius;
    // The loop below climbs in steps of a, so a step of zero would never end it.
    if (!(a > 0.0f))
        return 2;
    while (ctx->pillarCollides(tipEnd, radius, foot.z(), true, false, false)) {
        // Lifts the foot until the pillar is clear, and gives up when it is shorter than 2a. With
        // a = 1 and the tip end at 10, a foot at 8 may still move to 9, but not beyond.
        if (a > tipEnd.z() - foot.z() - a)
            return 2;
        foot.setZ(foot.z() + a);
    }
    if (!smallSizes && ctx->minPillarLength > (tipEnd.z() - foot.z()) + 1.5f * c) {
        useSmall();
        // Small sizes have no tip ball, so the contact side is worked out again as for a plain
        // tip.
        c0 = p - d * e;
    }
    const bool legBall = !smallSizes && SupportPara::getInstance()->supportTouchTailShape != QLatin1String("None");
    const float legS0 = smallSizes ? a / 2.0f : s0, legS1 = smallSizes ? a : s1;
    std::vector<TailLeg> legs =
        ctx->findTailLegs(foot, tipEnd.z(), legBall, float(para->supportTouchTailDiameter), a, legS0, legS1,
                          smallSizes ? 1 : para->supportTouchTailPoint);
    // This is the last test; parts are added only after the legs are known.
    if (legs.empty())
        return 2;
    const bool mirror = ctx->symmetryOn;
    if (ball && !smallSizes)
        ctx->addTipBall(inner, outer, mirror);
    contact.clearance = ctx->rayHitDistance(depthLimit, p, -contact.normal);
    ctx->addTipPart(c0, tipEnd, contact, mirror, true, r0, r1);
    ctx->addJointBall(tipEnd, 0.52f * a, mirror);
    ctx->addJointBall(foot, 0.52f * a, mirror);
    QVector3D bottom = foot;
    SupportPart* pillar = ctx->addPillar(tipEnd, bottom, mirror, true, a / 2.0f, a / 2.0f);
    if (!smallSizes && pillar)
        braceToNeighbour(tipEnd, foot, pillar, false);
    for (const TailLeg& leg : legs) {
        ctx->addTailPart(leg.tailEnd, foot, mirror, true, r0, r1);
        if (legBall)
            ctx->addTailBall(leg.ballInner, leg.ballOuter, mirror);
    }
    return 0;
}

void SingleSupportPlacer::placeSmallPillar(const QVector3D& p, const QVector3D&)
{
    if (!ctx->determination->grid())
        return;
    const float m = ctx->minPillarLength, r = ctx->smallPillarRadius;
    std::vector<std::pair<QVector3D, QVector3D>> landings;
    // A strut of length m at 45 degrees reaches m / sqrt(2) sideways, which bounds the search. For
    // m = 6 that is about 4.24.
    ctx->determination->collectLandingPoints(p.toVector2D(), p.z() - m, p.z() - 0.01f, m / 1.41421356f, landings);
    int chosen = -1;
    float best = 0.0f;
    for (int i = 0; i < int(landings.size()); ++i) {
        const QVector3D v = p - landings[size_t(i)].first;
        const float len = v.length();
        // Drops landings that would lean more than 45 degrees from vertical, exceed m, or coincide
        // with p, whose zero length could not be divided by below.
        if (v.x() * v.x() + v.y() * v.y() > v.z() * v.z() || len > m || !(len > 0.0f))
            continue;
        // The score is the absolute cosine between the strut and the landing's direction vector,
        // so the strut best aligned with it wins.
        const float score = std::max(std::fabs(QVector3D::dotProduct(v / len, landings[size_t(i)].second)), 1e-6f);
        if (chosen < 0 || score > best) {
            chosen = i;
            best = score;
        }
    }
    if (chosen < 0)
        return;
    const QVector3D s = landings[size_t(chosen)].first;
    const QVector3D v = p - s;
    const float len = v.length();
    if (len > 4.0f * r && ctx->crossSegmentCollides(p, s, 1.1f * r))
        return;
    const QVector3D u = v / len;
    // Both ends are shortened so the surfaces they touch do not count as collisions. The limit of
    // half the length keeps the ends from crossing: with r = 0.3 and a length of 0.6, both meet in
    // the middle.
    const float k = std::min(1.5f * r, len / 2.0f);
    if (ctx->segmentCollides(p - u * k, s + u * k, r, 0))
        return;
    contact.clearance = ctx->rayHitDistance(ctx->smallPillarUpperDepth, p, -contact.normal);
    ctx->addSmallPillar(p, s, contact, ctx->symmetryOn);
}

void SingleSupportPlacer::braceToNeighbour(const QVector3D& top, const QVector3D& bottom, SupportPart* pillar,
                                           bool strict)
{
    SupportGroup* group = ctx->group;
    if (!group)
        return;
    const SupportPara* para = SupportPara::getInstance();
    QVector3D nTop, nBottom;
    bool found = false;
    if (ctx->interactive) {
        float bestScore = 0.0f;
        QMutexLocker lock(&group->mutex);
        for (SupportPart* part : group->parts) {
            if (part == pillar || !group->isVerticalPillar(part) || group->selection.contains(part))
                continue;
            if (std::fabs(part->start.x() - part->end.x()) + std::fabs(part->start.y() - part->end.y()) > 0.003f)
                continue;
            // Long shared height counts for a neighbour and squared distance against it. With 10
            // of overlap, a pillar 3 away scores 25 - 9 = 16 and one 4 away scores 9.
            const float score =
                (std::min(part->start.z(), top.z()) - std::max(part->end.z(), bottom.z())) * 2.5f -
                (part->start.toVector2D() - top.toVector2D()).lengthSquared();
            if (!found || score > bestScore) {
                found = true;
                bestScore = score;
                nTop = part->start;
                nBottom = part->end;
            }
        }
        // Only the winner is checked against the maximum width; if it is too far away, no second
        // choice is tried.
        if (found && (nTop.toVector2D() - top.toVector2D()).lengthSquared() >
                         float(para->supportCrossWidth * para->supportCrossWidth))
            found = false;
    } else if (ctx->partnerPillar) {
        QMutexLocker lock(&group->mutex);
        // The partner is read only while it is still in the group, and its ends are copied under
        // the lock because the braces are added after its release.
        if (group->parts.contains(ctx->partnerPillar)) {
            found = true;
            nTop = ctx->partnerPillar->start;
            nBottom = ctx->partnerPillar->end;
        }
    }
    if (found)
        addCrossBraces(top, bottom, nTop, nBottom, strict);
}

// Works downward from the lower of the two tops. Rungs fall by the horizontal distance t, so they
// run at 45 degrees, and alternate sides to form a zigzag; a rung that collides is left out
// without stopping the others.
void SingleSupportPlacer::addCrossBraces(const QVector3D& top, const QVector3D& bottom, const QVector3D& nTop,
                                         const QVector3D& nBottom, bool strict)
{
    const SupportPara* para = SupportPara::getInstance();
    const float D = float(para->supportMiddleDiameter);
    const QVector2D side[2] = {top.toVector2D(), nTop.toVector2D()};
    const QVector2D delta = side[1] - side[0];
    const float t = delta.length();
    // Pillars in one place or without size have no rung to step by.
    if (!(t > 0.0f) || !(D > 0.0f))
        return;
    const bool xRungs = std::fabs(delta.x()) + std::fabs(delta.y()) > 5.0f * D;
    const float e = std::max(bottom.z(), nBottom.z()) + D +
                    float(para->raftShape != QLatin1String("None") ? para->raftThickness : para->supportBottomThickness);
    const float u = strict ? float(std::max(1.0, para->supportConnMinHeight))
                           : float(std::max(0.1, para->supportConnMinHeight - para->supportTipLength));
    const float v = e + u;
    // Close pillars get a vertical pause between rungs, which shrinks to 0 once t reaches 6.75 D.
    // With D = 1 and t = 3 it is 7.5, so rungs starting at 30 run 30 to 27, then 19.5 to 16.5.
    const float w = std::max(0.0f, 13.5f * D - 2.0f * t);
    float U = std::min(top.z(), nTop.z()) - 0.15f;
    float W = U - t;
    int s = nTop.z() > top.z() ? 1 : 0;
    auto rung = [&](int from, float upper, float lower) {
        const QVector3D a(side[from], upper), b(side[1 - from], lower);
        if (!ctx->segmentCollides(a, b, ctx->collisionRadius, 1))
            ctx->addStrut(a, b, ctx->symmetryOn, false, 0.0f, 0.0f);
    };
    bool ran = false;
    while (W > v) {
        ran = true;
        rung(s, U, W);
        if (xRungs)
            rung(s, W, U);
        U = W - w;
        W = U - t;
        s = 1 - s;
    }
    // Takes back the last pause, so the closing rung would start right where the previous one
    // ended. It is built only if its middle lies above v.
    float U2 = ran ? U + w : U, W2 = ran ? W + w : W;
    if (!(U2 - t / 2.0f > v))
        return;
    // There is still space below, so the closing rung moves down towards the floor. With e = 2, v
    // = 3 and t = 3, it runs from 5.1 to 2.1.
    if (W2 > v) {
        W2 = std::max(e + 0.1f, v - t / 2.0f);
        U2 = W2 + t;
    }
    if (W2 > e) {
        rung(s, U2, W2);
        if (xRungs)
            rung(s, W2, U2);
    }
}
