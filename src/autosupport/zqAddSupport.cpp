/*
 * Prepares a model for automatic supports, runs the support passes in sequence, and answers
 * collision and surface probes for single placements and hand editing. Control goes from
 * preprocessModel, which bakes the transform and builds the mesh grid, through refresh, which
 * copies the current settings into the shared context, to runAutoSupport, which does nothing
 * unless refresh has completed. The run copies the determined points, lets its passes turn them
 * into plans and pillar records, and only then has buildPartsFromPlan create the parts. The mesh
 * is walked under the model's mutex, and group parts are deleted under the group's. Storing and
 * restoring the raft footprint needs no preparation.
 */
#include "autosupport/zqAddSupport.h"
#include "support/UnsupportedPoints.h"

#include "autosupport/AddSupportCtx.h"
#include "autosupport/DetermineSupPnt.h"
#include "autosupport/MainSupTreeData.h"
#include "autosupport/SymmetrySupportOp.h"
#include "core/DistanceQueries.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/SupportSetPort.h"
#include "core/ViewStatePort.h"
#include "geometry/QuadTreeBase.h"
#include "jobs/Job.h"
#include "scene/ModelHintData.h"
#include "settings/CurrentMachinePara.h"
#include "support/AutoSupportPort.h"
#include "support/RaftBuilder.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"
#include "jobs/GuiThreadBake.h"
#include "ui/SuspendDetectModel.h"

#include <QMutexLocker>

#include <cmath>
#include <cstdlib>

namespace {
// Beyond this the record is taken as unset (an empty box holds FLT_MAX).
const float raftRecordLimit = 1e6f;
const double hitTolerance = 0.002;

// The settings spell "no such part" as this text. The comparison is case-sensitive and is used for
// both the small pillar shape and the raft shape.
bool isNone(const QString& shape)
{
    return shape == QLatin1String("None");
}
} // namespace

// The context is created here and lives as long as the engine, so the methods use ctx without
// testing it for null.
zqAddSupport::zqAddSupport() : ctx(new AddSupportCtx) {}

// Defaulted here and not in the header, because unique_ptr needs the complete AddSupportCtx to
// delete it and the header only declares that class.
zqAddSupport::~zqAddSupport() = default;

// --- preparation -------------------------------------------------------------

// The user may type a new place for the model while the engine is prepared
// on the job thread; the place is read where it is written, with the bake.
bool zqAddSupport::bakeReadingPlate_(Model* target, float& plate)
{
    return changeOnGuiThread(target, [&plate](Model* m) {
        const bool baked = m->applyTransform(false, nullptr, nullptr);
        // Read after applyTransform, in the same call, so the height belongs to the mesh just
        // baked. It is the plate in mesh coordinates: with a position z of 5 and a lift of 2 the
        // plate lies at -7.
        plate = -(m->_m_position.z() + m->_m_lift);
        return baked;
    });
}

// Both preprocessModel and refresh call this, so a changed pillar diameter or machine takes effect
// at the next refresh without preparing the model again.
void zqAddSupport::updateClearances_()
{
    const SupportPara* para = SupportPara::getInstance();
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    double pitch = 0.0;
    // Without a resolution the pitch stays 0, which avoids a division by zero and leaves the
    // clearance to the pillar diameter alone.
    if (machine->resolutionX > 0 && machine->resolutionY > 0)
        pitch = std::max(machine->machineDepth / machine->resolutionY, machine->machineWidth / machine->resolutionX);
    // The larger of a tenth of the pillar diameter and five pixels. With a diameter of 1.0 and a
    // pitch of 0.05 that is max(0.1, 0.25) = 0.25, and the collision radius below becomes 0.5 +
    // 0.25 = 0.75.
    ctx->clearance = float(std::max(0.1 * para->supportMiddleDiameter, 5.0 * pitch));
    ctx->collisionRadius = float(0.5 * para->supportMiddleDiameter + ctx->clearance);
    ctx->maxConnectAngle = float(para->supportMiddleMaxConnectAngle);
}

// Has to follow resetContext_, as in both callers, so that a run starts with an empty tree over
// the model's current box. The box must already be baked.
void zqAddSupport::setupPointTree_()
{
    const SupportPara* para = SupportPara::getInstance();
    ctx->symmetrySnapDistance = float(1.9 * para->supportMiddleDiameter);
    Box2f bounds;
    bounds.setRange(model->_m_boxMin.x(), model->_m_boxMax.x(), model->_m_boxMin.y(), model->_m_boxMax.y());
    // Pillars can stand beside the model, a tip's length away from its outline, so the tree's area
    // reaches beyond the model's box.
    bounds.expand(para->supportTipLength + para->supportTouchTipDiameter + para->supportMiddleDiameter);
    ctx->boundsXY = bounds;
    // The context holds the tree by a plain pointer, so the previous one is freed here before it
    // is replaced. Deleting null on first use does nothing.
    delete ctx->pointTree;
    ctx->pointTree = new QuadTreeBase(bounds, 5);
}

// Clearing `refreshed` blocks runAutoSupport until refresh has filled the context again; refresh
// therefore sets the flag only after calling this. Callers write the clearances and baseZ before
// the reset and need them afterwards, so ctx->reset() must leave those alone.
void zqAddSupport::resetContext_()
{
    ctx->reset();
    refreshed = false;
}

// A model prepared for supports is listed for the suspended-area check,
// checked, once. The list belongs to the GUI thread; preparing may run on
// the job thread.
void zqAddSupport::offerForSuspendedAreaCheck_(const QString& modelName)
{
    SuspendDetectModel* list = SuspendDetectModel::getInstance();
    // From another thread this call is queued and may run after the method has returned, so the
    // name is captured by value. The test and the append run together on the list's thread, which
    // keeps a name from being entered twice.
    QMetaObject::invokeMethod(list, [list, modelName] {
        if (!list->contains(modelName))
            list->appendEntry(modelName, true);
    });
}

// Returns false for an unknown model, and for a prepared one whose bake reports no change; in that
// second case the grid and the working context stay as they are. Callers should not read false as
// a failure only.
bool zqAddSupport::preprocessModel(int modelId, Job* progressJob)
{
    ctx->modelId = modelId;
    Model* found = ModelSet::getInstance()->getModelById(modelId);
    if (!found)
        return false;
    model = found;
    ctx->model = found;
    offerForSuspendedAreaCheck_(found->_m_displayName);
    if (progressJob)
        progressJob->setProgress(0.05f);
    SupportGroup* group = SupportSetPort::instance()->getSupportGroup(modelId);
    float plate = 0.0f;
    // A prepared model is worked on again only when the bake changed its mesh. A first preparation
    // goes on whatever the bake returns, since an untouched transform still needs the grid and the
    // context.
    if (isPrepared()) {
        // The transform is baked by the test itself.
        if (!bakeReadingPlate_(found, plate))
            return false;
        ctx->determination->freeGrid();
    } else {
        ctx->determination->freeGrid();
        bakeReadingPlate_(found, plate);
    }
    if (progressJob)
        progressJob->setProgress(0.1f);
    {
        QMutexLocker lock(&found->_m_mutex);
        // An existing grid is kept, so the costly build is skipped when the mesh already has one.
        if (!found->_m_mesh.hasXYPreprocess()) {
            const double area = double(found->_m_boxMax.x() - found->_m_boxMin.x()) *
                                double(found->_m_boxMax.y() - found->_m_boxMin.y());
            // Aims at about 200000 cells over the model's box. A box of 100 by 80 gives sqrt(8000
            // / 200000) = 0.2. Below an area of 500 the result would drop under 0.05 and is held
            // there; the negated test also catches NaN.
            double cell = std::sqrt(area / 200000.0);
            if (!(cell > 0.05))
                cell = 0.05;
            found->_m_mesh.preProcessSliceXY(cell, progressJob, 10, 90);
        }
    }
    ctx->group = group;
    // Without a group the mesh is still ready, which counts as success, but `prepared` is not set
    // and the context is not set up.
    if (!group)
        return true;
    updateClearances_();
    ctx->baseZ = plate;
    resetContext_();
    if (progressJob)
        progressJob->setProgress(1.0f);
    setupPointTree_();
    prepared = true;
    ctx->prepared = true;
    return true;
}

// The cast yields null for anything that is not a Job, and preprocessModel then simply reports no
// progress.
void zqAddSupport::preprocess(int modelId, QObject* loaderOrJob)
{
    preprocessModel(modelId, qobject_cast<Job*>(loaderOrJob));
}

// Loads the current settings into the context before a run. An early return leaves `refreshed` as
// it was; it becomes true only at the very end, once everything the run reads has been written.
void zqAddSupport::refresh(int modelId)
{
    // Restarts the rand() sequence, so code drawing from it gets the same numbers after each
    // refresh and equal input can give equal supports.
    std::srand(0);
    if (!isPrepared())
        return;
    ctx->modelId = modelId;
    Model* found = ModelSet::getInstance()->getModelById(modelId);
    if (!found)
        return;
    model = found;
    ctx->model = found;
    float plate = 0.0f;
    bakeReadingPlate_(found, plate);
    SupportGroup* group = SupportSetPort::instance()->getSupportGroup(modelId);
    if (!group)
        return;
    ctx->group = group;
    updateClearances_();
    // Without a job set from outside, the group itself reports the progress. The choice is kept
    // for later refreshes, as only an empty reportingJob is filled.
    if (!reportingJob)
        reportingJob = group;
    ctx->progressJob = reportingJob;
    progress_(0.01f);
    if (reportingJob->reportProgress)
        emit reportingJob->infoSig(tr("Adding support......."));
    const SupportPara* para = SupportPara::getInstance();
    ctx->baseZ = plate;
    // A pillar must leave room for two tips and two diameters: with a diameter of 1.0, a tip
    // length of 2.0 and a configured minimum of 3.0 this is max(6.0, 3.0) = 6.0, while minLength
    // stays at 3.0.
    ctx->minPillarLength = float(std::max(2.0 * para->supportMiddleDiameter + 2.0 * para->supportTipLength,
                                          para->supportLengthMin));
    ctx->minLength = float(para->supportLengthMin);
    resetContext_();
    progress_(0.02f);
    setupPointTree_();
    ctx->smallPillarEnabled = !isNone(para->supportMiddleSmallPillarShape);
    ctx->smallPillarRadius = float(0.5 * para->supportMiddleSmallPillarDiameter);
    ctx->smallPillarUpperDepth = float(para->supportMiddleSmallPillarUpperContactDepth);
    ctx->smallPillarLowerDepth = float(para->supportMiddleSmallPillarLowerContactDepth);
    ctx->wholeModel = wholeModel;
    refreshed = true;
    ctx->refreshed = true;
}

// Leaves `prepared` alone, so the engine can be used again after a refresh, without another
// preprocessModel.
void zqAddSupport::releaseWorkingData()
{
    resetContext_();
    ctx->determination->invalidate();
}

// Both flags are cleared together: runAutoSupport tests the engine's own, and the context carries
// a copy.
void zqAddSupport::markStale()
{
    refreshed = false;
    ctx->refreshed = false;
}

void zqAddSupport::onSupportModeSwitched()
{
    prepared = false;
    ready = false;
    ctx->prepared = false;
    markStale();
    SupportGroup* group = ctx->group;
    // The flags above are dropped in any case, which forces a new preparation. The context and the
    // determined points are left untouched while `busy` is set, because they may be in use.
    if (!group || busy)
        return;
    SupportSetPort* editor = SupportSetPort::instance();
    editor->flushPendingRemovals();
    resetContext_();
    ctx->determination->invalidate();
}

// --- the run -------------------------------------------------------------------

bool zqAddSupport::cancelled_() const
{
    // Without a group there is nobody to ask for a cancel, so the answer is false.
    return ctx->group && ctx->group->cancelRequested;
}

void zqAddSupport::progress_(float value)
{
    if (ctx->progressJob)
        ctx->progressJob->setProgress(value);
}

// The passes run from the preferred way of supporting a point to the last resort, and each later
// one works on what is still open. Cancellation is tested between stages. Until the raft step
// nothing is built, so returning earlier adds no part, though an area run has by then taken out
// the supports it was to replace.
void zqAddSupport::runAutoSupport()
{
    // Reset before the first return, so a run that does not start leaves no count from the
    // previous one.
    pointsWithoutTip = 0;
    if (!refreshed || !model || !ctx->group || cancelled_())
        return;
    ctx->busy = busy;
    const SupportPara* para = SupportPara::getInstance();
    SupportGroup* group = ctx->group;
    SupportSetPort::instance()->flushPendingRemovals();
    // The guide marks are drawn anew from the points this run determines.
    ModelHintData::getInstance()->removeModel(ctx->modelId, false);
    ctx->sinMaxConnectAngle = std::sin(double(float(para->supportMiddleMaxConnectAngle * 3.1419 / 180.0)));
    // The mirror line the user applied, if any, holds for the whole run.
    SymmetrySupportOp::getInstance()->applyTo(*ctx);

    const AreaRun area = readAreaSelection_();
    if (area.otherModel)
        return;
    DetermineSupPnt& det = *ctx->determination;
    // However the run ends, the area's marks do not outlive it.
    struct AreaMarks
    {
        // References to things that exist before `marks`. Locals are destroyed in reverse order,
        // so both are still valid when the destructor runs, on an early return too.
        DetermineSupPnt& det;
        const AreaRun& area;
        ~AreaMarks()
        {
            if (!area.active)
                return;
            DetermineSupPntData::WriteScope lock(det.data());
            det.applyAreaSelection(area.indices, false);
            det.data().areaMode = false;
        }
    } marks{det, area};
    // Three cases: an area run clears and selects its own points, stale points are determined
    // anew, and otherwise the points already determined are used again.
    if (area.active) {
        removeSupportsInArea_(area);
        selectPointsInArea_();
    } else if (det.data().pointsStale) {
        progress_(0.03f);
        det.determine(model, false, group, 0, 50);
    }
    if (cancelled_()) {
        if (area.active)
            det.data().points = det.data().previousPoints;
        return;
    }
    progress_(0.55f);

    // The run works on its own copies, because the determination is reset below and an area run
    // puts the full point list back into it.
    Points points;
    points.reserve(det.points().size());
    for (const SupPntRecord& r : det.points()) {
        AutoSupPnt p;
        // Two copies of the same place: `position` may be moved by the symmetry snap, while
        // `determinedPoint` stays and is what gets reported if the point ends without support.
        p.determinedPoint = p.position = r.point;
        p.determinedNormal = p.direction = r.normal;
        p.halfThickness = r.halfThickness;
        const bool low = (r.flags & CrossingFlag::LowPoint) != 0;
        p.kind = low ? AutoSupPnt::lowPointKind : AutoSupPnt::regularKind;
        p.lowPointFlag = low ? 1 : 0;
        points.push_back(p);
    }
    AutoSupportPort::instance()->refreshGuideMarks(group, model);
    det.reset(true, true);
    // The display keeps every suggested point, not only the area's.
    if (area.active)
        det.data().points = det.data().previousPoints;
    progress_(0.575f);
    if (cancelled_())
        return;
    // Done before any tip is planned, since a snapped point gets a new place and direction.
    if (ctx->symmetryOn)
        snapPointsToSymmetryLine(points);

    Plans plans;
    if (placeTips(points, plans))
        return;
    // The return value is not needed: a point that is still open goes on to the passes below.
    for (int i = 0; i < int(points.size()); ++i)
        if (points[size_t(i)].state == SupPntOpen)
            placeVerticalTip(i, points, plans);
    progress_(0.65f);
    if (routeMainPillars(points, plans))
        return;
    progress_(0.775f);
    if (supportRemainingPoints(points, plans))
        return;
    progress_(0.9f);
    if (ctx->wholeModel)
        bridgeToModelBelow(points, plans);
    supportLeftOverPoints(points, plans);
    progress_(0.925f);
    // A cancel that came with a pass's last progress step was not seen by
    // the pass: nothing is built for it either.
    if (cancelled_())
        return;
    if (!isNone(para->raftShape)) {
        // The raft is built for all the supports again, the kept ones too;
        // the one there already (support mode builds it alone while the
        // group is empty) goes, or the model would stand on two.
        // At the plate the pillars were routed to, read with the bake: the
        // GUI thread may move the model meanwhile.
        takeOutRaft_();
        RaftBuilder().build(model, para->raftShape == QLatin1String("Bottom connected"), 10000, ctx->baseZ);
        group->collectRaftOutlines(ctx->baseZ);
    }
    progress_(0.95f);
    // The raft may just have been replaced, so the state kept about its top is cleared before
    // parts are built on it.
    ctx->raftTopCacheState = 0;
    buildPartsFromPlan(points, plans);
    // For the view to mark them; they are kept relative to the model.
    std::vector<QVector3D> unsupported;
    // Points still open after the last pass are the ones without a tip.
    for (const AutoSupPnt& p : points)
        if (p.state == SupPntOpen) {
            ++pointsWithoutTip;
            unsupported.push_back(p.determinedPoint);
        }
    progress_(0.975f);
    if (para->supportEnhancedAutomaticEnable)
        reinforceTallPillars();
    // An area run supports the area only, and a run from the plate may not
    // land on the model, which the supports of this pass may.
    if (!area.active && ctx->wholeModel)
        for (const QVector3D& p : supportFloatingIslands(unsupported)) {
            // The call in the loop header has finished before the first append, so the list passed
            // to it is not changed while it is being read.
            ++pointsWithoutTip;
            unsupported.push_back(p);
        }
    UnsupportedPoints::getInstance()->set(ctx->modelId, std::move(unsupported));
    // For this shape the raft built before the parts was a first stage. Its piece is taken out and
    // the raft is built again, without the connected option, now that the parts exist.
    if (para->raftShape == QLatin1String("Bottom connected")) {
        {
            // Deleting the piece and removing its pointer happen under one lock, so nobody who
            // takes the mutex finds a dangling entry. The lock ends with this block, before the
            // builder runs.
            QMutexLocker lock(&group->mutex);
            for (int i = 0; i < group->parts.size(); ++i)
                if (group->parts[i]->type == RaftPiece) {
                    delete group->parts[i];
                    group->parts.removeAt(i);
                    break;
                }
        }
        RaftBuilder().build(model, false, 10000, ctx->baseZ);
    }
    progress_(1.0f);
    model->rememberSupportParams();
    emit ViewStatePort::instance()->updateRequestSig();
    // Sets the progress display back to its start; the empty message below clears the text sent by
    // refresh.
    progress_(0.0f);
    if (ctx->progressJob && ctx->progressJob->reportProgress)
        emit ctx->progressJob->infoSig(QString());
}

// Moves points near the mirror line onto it, so that one support there takes the place of a close
// pair. A point too far away, or with no downward face above or below its new place, stays where
// it is.
void zqAddSupport::snapPointsToSymmetryLine(Points& points)
{
    const QVector2D a(ctx->symmetryPoint[0], ctx->symmetryPoint[1]);
    const QVector2D b = a + ctx->symmetryDir;
    for (AutoSupPnt& p : points) {
        QVector2D closest;
        const double d = printerHelper::distancePointToSegment2f(p.position.toVector2D(), a, b, closest);
        // The snap distance is 1.9 pillar diameters, so the limit is 3.8 diameters: with a
        // diameter of 1.0, a point 3.5 away moves and one 4.0 away does not. The negated test
        // leaves a NaN distance unsnapped.
        if (!(d < 2.0 * ctx->symmetrySnapDistance))
            continue;
        // The height is taken where the point goes: at its old place it may
        // lie well above or below the surface on the line, and the tip then
        // holds nothing or sinks deep into the model.
        const QVector3D low(closest.x(), closest.y(), ctx->baseZ);
        // One unit above the model's top, so the vertical line passes through the model's full
        // height.
        const QVector3D high(closest.x(), closest.y(), model->_m_boxMax.z() + 1.0f);
        float best = 0.0f;
        float bestDistance = 1e9f;
        bool found = false;
        QMutexLocker lock(&model->_m_mutex);
        MeshIterator it(&model->_m_mesh);
        const QVector2D box[2] = {closest, closest};
        QVector3D tri[3], n;
        while (it.nextTriangleInColumn(box, tri, &n)) {
            const QVector3D normal = QVector3D::normal(tri[0], tri[1], tri[2]);
            QVector3D hit;
            // Only faces that look down can rest on a support, so upward and vertical ones are
            // skipped.
            if (normal.z() >= 0.0f || !printerHelper::segmentTriangleIntersection(low, high, tri, normal, hit, hitTolerance, true))
                continue;
            // The line may cross several undersides. The one nearest the old height wins: for a
            // point at 10 with hits at 4 and 12, the distances are 6 and 2, and 12 is taken.
            const float dz = std::fabs(hit.z() - p.position.z());
            if (dz < bestDistance) {
                bestDistance = dz;
                best = hit.z();
                found = true;
            }
        }
        if (!found)
            continue;
        p.position = QVector3D(closest.x(), closest.y(), best);
        p.direction = QVector3D(0, 0, -1);
        // Tells buildPartsFromPlan not to mirror this point's own pillar, which would fall onto
        // itself.
        p.onSymmetryLine = 1;
    }
}

// Parts come from three places: pillars that belong to one point, pillars recorded in the point
// tree, and the planned pieces. A point still open, or landed without a small pillar, gets nothing
// from the first loop.
void zqAddSupport::buildPartsFromPlan(const Points& points, const Plans& plans)
{
    const bool mirror = ctx->symmetryOn;
    for (const AutoSupPnt& p : points) {
        const bool m = mirror && !p.onSymmetryLine;
        if (p.state == SupPntToBase) {
            QVector3D bottom(p.tipEnd.x(), p.tipEnd.y(), ctx->baseZ);
            ctx->addPillar(p.tipEnd, bottom, m, false, 0.1f, 0.1f);
        } else if (p.state == SupPntToFoot) {
            QVector3D bottom = p.foot;
            ctx->addPillar(p.tipEnd, bottom, m, false, 0.1f, 0.1f);
        } else if (p.state == SupPntLanded && p.smallPillar) {
            // Only this pillar carries radii of its own; the 0.1 values passed in the other calls
            // go with a false flag.
            QVector3D bottom = p.foot;
            ctx->addPillar(p.tipEnd, bottom, m, true, p.smallPillarRadii[0], p.smallPillarRadii[1]);
        }
    }
    for (QuadTreeDataBase* item : ctx->pointTreeItems) {
        const auto* r = static_cast<const MainSupTreeData*>(item);
        const QVector3D top(r->pos.x(), r->pos.y(), r->topZ);
        // A standing pillar reaches the plate; one in any other state ends at its recorded lower
        // height.
        QVector3D bottom(r->pos.x(), r->pos.y(), r->state == PillarStanding ? ctx->baseZ : r->lowZ);
        ctx->addPillar(top, bottom, mirror, false, 0.1f, 0.1f);
    }
    for (const SupPartPlan& plan : plans) {
        // Tells the context whether the plan's own radii are meant to count.
        const bool own = plan.ownSizes != 0;
        switch (plan.kind) {
        case SupPartPlan::Tip:
            ctx->addTipPart(plan.start, plan.end, plan.contact, mirror, own, plan.startRadius, plan.endRadius);
            break;
        case SupPartPlan::Tail:
            ctx->addTailPart(plan.start, plan.end, mirror, own, plan.startRadius, plan.endRadius);
            break;
        case SupPartPlan::Strut:
            ctx->addStrut(plan.start, plan.end, mirror, own, plan.startRadius, plan.endRadius);
            break;
        case SupPartPlan::JointBall:
            // Slightly thicker than the radius it joins, 0.52 for 0.5, so the ball's surface does
            // not coincide with that of the parts meeting there.
            ctx->addJointBall(plan.start, 1.04f * plan.startRadius, mirror);
            break;
        case SupPartPlan::TipBall:
            ctx->addTipBall(plan.start, plan.end, mirror);
            break;
        case SupPartPlan::TailBall:
            ctx->addTailBall(plan.start, plan.end, mirror);
            break;
        case SupPartPlan::SmallPillar:
            ctx->addSmallPillar(plan.start, plan.end, plan.contact, mirror);
            break;
        default:
            break;
        }
    }
}

// --- probes and the raft record -------------------------------------------------

bool zqAddSupport::isDirectionClear(const QVector3D& p, const QVector2D& d)
{
    if (!model)
        return false;
    QVector3D u(d.x(), d.y(), 0.0f);
    // A zero direction stays zero in Qt, and both sides then fall together at p.
    u.normalize();
    const QVector3D a = p + 0.2f * u, b = p - 0.2f * u;
    const QVector3D down(0, 0, 0.2f);
    const QVector3D seg[3][2] = {{a, a - down}, {b, b - down}, {a - down, b - down}};
    QVector3D box[2] = {QVector3D(std::min(a.x(), b.x()), std::min(a.y(), b.y()), p.z() - 0.2f),
                        QVector3D(std::max(a.x(), b.x()), std::max(a.y(), b.y()), p.z())};
    // For a direction along an axis the box has no thickness across it; the margin gives it some,
    // so triangles lying just there are still visited.
    box[0] -= QVector3D(0.01f, 0.01f, 0.01f);
    box[1] += QVector3D(0.01f, 0.01f, 0.01f);
    QMutexLocker lock(&model->_m_mutex);
    MeshIterator it(&model->_m_mesh);
    QVector3D tri[3], n;
    while (it.nextTriangleInBox(box, tri, &n)) {
        const QVector3D normal = QVector3D::normal(tri[0], tri[1], tri[2]);
        const float flat[9] = {tri[0].x(), tri[0].y(), tri[0].z(), tri[1].x(), tri[1].y(),
                               tri[1].z(), tri[2].x(), tri[2].y(), tri[2].z()};
        for (const auto& s : seg)
            if (printerHelper::segmentCrossesTriangle(s[0], s[1], flat, normal, hitTolerance))
                return false;
    }
    return true;
}

// Keeps the highest hit between zMin and p: with hits at 3 and 7 the result is 7. The way the face
// looks is not considered, and `out` is written only when the result is true.
bool zqAddSupport::findSurfaceBelow(const QVector3D& p, float zMin, QVector3D& out)
{
    if (!model)
        return false;
    QMutexLocker lock(&model->_m_mutex);
    MeshIterator it(&model->_m_mesh);
    const QVector3D box[2] = {QVector3D(p.x(), p.y(), zMin), p};
    QVector3D tri[3], n;
    double best = -2e9;
    bool found = false;
    while (it.nextTriangleInBox(box, tri, &n)) {
        QVector3D hit;
        if (!printerHelper::verticalSegmentHitsTriangle(p.toVector2D(), zMin, p.z(), tri,
                                                        QVector3D::normal(tri[0], tri[1], tri[2]), hit))
            continue;
        if (hit.z() > best) {
            best = hit.z();
            found = true;
        }
    }
    if (found)
        out = QVector3D(p.x(), p.y(), float(best));
    return found;
}

// `out` is replaced, not extended; without a model it keeps its old content.
void zqAddSupport::addTailLegs(QVector3D& foot, float topZ, bool withBall, float ballLength, float D, float s0,
                               float s1, int count, std::vector<TailLeg>& out)
{
    if (!model)
        return;
    ctx->model = model;
    out = ctx->findTailLegs(foot, topZ, withBall, ballLength, D, s0, s1, count);
}

// The order is minimum x, maximum x, minimum y, maximum y, thickness, and restoreRaftFootprint
// reads the same order, so the two must change together. `size` is left alone when null is
// returned. The context is switched to this model's group as a side effect.
std::unique_ptr<float[]> zqAddSupport::raftFootprintRecord(int modelId, int& size)
{
    SupportGroup* group = SupportSetPort::instance()->getSupportGroup(modelId);
    ctx->modelId = modelId;
    ctx->group = group;
    if (!group)
        return nullptr;
    std::unique_ptr<float[]> record(new float[raftRecordFloats]);
    record[0] = group->raftBox.minX;
    record[1] = group->raftBox.maxX;
    record[2] = group->raftBox.minY;
    record[3] = group->raftBox.maxY;
    record[4] = group->raftThickness;
    size = raftRecordBytes;
    return record;
}

SupportGroup* zqAddSupport::restoreRaftFootprint(int modelId, const float* block)
{
    SupportGroup* group = SupportSetPort::instance()->getSupportGroup(modelId);
    ctx->modelId = modelId;
    ctx->group = group;
    if (!group)
        return nullptr;
    // The whole record is checked before anything is written, so one bad value, such as the
    // FLT_MAX of an empty box, leaves the group's old footprint complete. The group is returned
    // even then; null means only that there is none.
    for (int i = 0; i < raftRecordFloats; ++i) {
        // NaN fails this test too.
        if (!(std::fabs(block[i]) <= raftRecordLimit))
            return group;
    }
    group->raftBox.minX = block[0];
    group->raftBox.maxX = block[1];
    group->raftBox.minY = block[2];
    group->raftBox.maxY = block[3];
    group->raftThickness = block[4];
    return group;
}

// Here, as in the other collision probes below, false without a model means that nothing is in the
// way.
bool zqAddSupport::segmentCollides(const QVector3D& a, const QVector3D& b, float radius)
{
    if (!model)
        return false;
    ctx->model = model;
    return ctx->segmentCollides(a, b, radius, 1);
}

double zqAddSupport::rayHitDistance(float length, const QVector3D& point, const QVector3D& direction)
{
    // Without a model the ray runs its full length unhindered.
    if (!model)
        return length;
    ctx->model = model;
    return ctx->rayHitDistance(length, point, direction);
}

// Without a model `dist` and `outside` are not touched, so a caller should read them only after a
// true result.
bool zqAddSupport::collectTrianglesNear(const QVector3D& p, float& dist, bool& outside)
{
    if (!model)
        return false;
    ctx->model = model;
    return ctx->collectTrianglesNear(p, dist, outside);
}

bool zqAddSupport::crossSegmentCollides(const QVector3D& a, const QVector3D& b, float radius)
{
    if (!model)
        return false;
    ctx->model = model;
    return ctx->crossSegmentCollides(a, b, radius);
}

bool zqAddSupport::pillarCollides(const QVector3D& p, float radius, float bottomZ)
{
    // Cleared before the model test, so a hit from an earlier call cannot be taken for this one's.
    // pillarHitXY keeps its old value after a miss and is meaningful only while pillarHit is true.
    pillarHit = false;
    if (!model)
        return false;
    ctx->model = model;
    // The column tests leave the hit point behind; a landing starts there.
    pillarHit = ctx->pillarCollides(p, radius, bottomZ, false, false, false);
    if (pillarHit)
        pillarHitXY = ctx->lastHitPoint.toVector2D();
    return pillarHit;
}

bool zqAddSupport::tipCollides(const QVector3D& a, const QVector3D& b, float radius, float ratio, bool isTip, bool raw)
{
    if (!model)
        return false;
    ctx->model = model;
    return ctx->tipCollides(a, b, radius, ratio, isTip, raw);
}
