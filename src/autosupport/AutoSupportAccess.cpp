/*
 * Lets support jobs reach the determination and the pillar builder behind a group's engine. A call
 * first resolves the group to its engine and comes back with nothing done, or an empty or false
 * result, when there is none. The calls that recompute points work on the determination's own grid
 * under its lock, then publish a separate read-only copy to the engine, so readers of that copy
 * are not disturbed by the next run. Saving, restoring and marking stale touch the determination
 * alone and publish nothing.
 */
#include "autosupport/AutoSupportAccess.h"

#include "autosupport/AddSupportCtx.h"
#include "autosupport/DetermineSupPnt.h"
#include "autosupport/zqAddSupport.h"
#include "jobs/Job.h"
#include "scene/ModelHintData.h"
#include "support/CrossingGrid.h"
#include "support/SupportGroup.h"
#include "supportmode/SupportSet.h"

namespace {

// A null group, a null engine and an engine of another class all end as null, so callers have one
// pointer to test.
zqAddSupport* engineOf(const SupportGroup* group)
{
    return group ? dynamic_cast<zqAddSupport*>(group->engine) : nullptr;
}

void report(Job* job, float progress)
{
    if (job)
        job->setProgress(progress);
}

} // namespace

AutoSupportAccess* AutoSupportAccess::getInstance()
{
    // The static is initialised once even if two threads ask first at the same time, and it is
    // never deleted, so it outlives other statics at exit.
    static AutoSupportAccess* access = new AutoSupportAccess();
    return access;
}

DetermineSupPnt* AutoSupportAccess::determinationOf(const SupportGroup* group)
{
    zqAddSupport* engine = engineOf(group);
    // The pointer is borrowed: the context keeps ownership, and callers must not delete it or hold
    // it beyond the engine's life.
    return engine ? engine->context().determination.get() : nullptr;
}

std::shared_ptr<const CrossingGrid> AutoSupportAccess::crossingGridOf(const SupPntGrid& grid)
{
    // Only what the tip contact search reads is copied; the links and flags of the crossings stay
    // behind. The order of cells and of the crossings in them is kept, so cell index and crossing
    // index mean the same in both grids.
    auto copy = std::make_shared<CrossingGrid>();
    copy->cx = grid.cellSizeX;
    copy->cy = grid.cellSizeY;
    copy->nx = grid.countX;
    copy->ny = grid.countY;
    copy->x0 = grid.originX;
    copy->y0 = grid.originY;
    copy->cells.resize(grid.cells.size());
    for (size_t i = 0; i < grid.cells.size(); ++i) {
        const std::vector<SupPntCrossing>& from = grid.cells[i].crossings;
        std::vector<CrossingRecord>& to = copy->cells[i];
        to.reserve(from.size());
        for (const SupPntCrossing& c : from) {
            CrossingRecord r;
            r.lowZ = c.zLow;
            r.highZ = c.zHigh;
            r.point = c.point;
            r.normal = c.normal;
            r.kind = c.kind;
            to.push_back(r);
        }
    }
    return copy;
}

void AutoSupportAccess::publishGrid_(SupportGroup* group)
{
    // A determination found here proves that the group and its engine exist, which is why the
    // engine is used below without another test.
    DetermineSupPnt* determination = determinationOf(group);
    if (!determination)
        return;
    std::shared_ptr<const CrossingGrid> grid;
    {
        // The read scope covers the copying alone and is closed before the engine is called.
        // Without a grid the pointer stays null, and null is what gets published.
        DetermineSupPntData::ReadScope lock(determination->data());
        if (determination->grid())
            grid = crossingGridOf(*determination->grid());
    }
    group->engine->publishCrossingGrid(std::move(grid));
}

void AutoSupportAccess::setupSupportPoints(SupportGroup* group, Model* model, bool reusePrevious, Job* job)
{
    DetermineSupPnt* determination = determinationOf(group);
    if (!determination || !model)
        return;
    determination->setup(model, reusePrevious, job);
    // Publishing opens its own read scope and has to come after the setup, or the engine would be
    // handed the previous grid.
    publishGrid_(group);
}

void AutoSupportAccess::determineSupportPoints(SupportGroup* group, Model* model, bool reusePrevious, Job* job,
                                               float fromPercent, float toPercent)
{
    DetermineSupPnt* determination = determinationOf(group);
    if (!determination || !model)
        return;
    determination->determine(model, reusePrevious, job, fromPercent, toPercent);
    publishGrid_(group);
}

// The stages of a determination one by one, so that the existing contacts
// are marked before the low points are searched and the points chosen.
bool AutoSupportAccess::determineAroundContacts(SupportGroup* group, Model* model,
                                                const std::vector<QVector3D>& contacts, Job* job)
{
    DetermineSupPnt* determination = determinationOf(group);
    if (!determination || !model)
        return false;
    {
        // One write scope spans the stages, so no reader sees a half-built grid. It closes before
        // publishGrid_, which opens a read scope on the same data.
        DetermineSupPntData::WriteScope lock(determination->data());
        DetermineSupPntData& d = determination->data();
        d.model = model;
        d.reusePrevious = false;
        d.params = SupPntParams::current();
        // Marks the points stale at the start. The mark goes off only in the last reset, so a
        // cancelled run leaves them stale.
        determination->reset(true, false);
        determination->clearGrid();
        determination->prepareGrid();
        report(job, 0.15f);
        // The span is given in percent while report takes a fraction: 15 here carries on from 0.15
        // above.
        determination->castRays(job, 15, 65);
        // A cancelled run returns before publishing, so the engine keeps the grid it was last
        // given.
        if (Job::isCancelled(job))
            return false;
        determination->markSandwichedGaps();
        report(job, 0.675f);
        report(job, 0.7f);
        for (const QVector3D& contact : contacts)
            determination->markExistingSupport(contact);
        determination->findLineMinima();
        report(job, 0.725f);
        determination->runLowPointSearch(job, 75, 95);
        if (Job::isCancelled(job))
            return false;
        determination->markEdgePatches();
        determination->selectSupportPoints();
        report(job, 0.975f);
        determination->buildSampleTree();
        determination->buildPointList();
        // Frees the sample tree and the line minima, which are needed only up to here, and marks
        // the points as current.
        determination->reset(false, false);
        d.valid = true;
    }
    publishGrid_(group);
    return true;
}

void AutoSupportAccess::saveSupportPoints(SupportGroup* group)
{
    if (DetermineSupPnt* determination = determinationOf(group))
        determination->saveState();
}

// Brings back the saved lists and their stale mark. The grid is not part of the saved state, so
// there is nothing to publish.
void AutoSupportAccess::restoreSupportPoints(SupportGroup* group)
{
    if (DetermineSupPnt* determination = determinationOf(group))
        determination->restoreState();
}

void AutoSupportAccess::markSupportPointsStale(SupportGroup* group)
{
    if (DetermineSupPnt* determination = determinationOf(group))
        determination->setValid(false);
}

std::vector<QVector3D> AutoSupportAccess::supportPoints(SupportGroup* group) const
{
    // Positions are copied out under the read scope, so the caller can walk the result while
    // another determination replaces the points.
    std::vector<QVector3D> out;
    if (DetermineSupPnt* determination = determinationOf(group)) {
        DetermineSupPntData::ReadScope lock(determination->data());
        for (const SupPntRecord& record : determination->points())
            out.push_back(record.point);
    }
    return out;
}

void AutoSupportAccess::refreshGuideMarks(SupportGroup* group, Model* model)
{
    const bool shown = SupportSet::getInstance()->bShowSupportGuideLine;
    // The option and both pointers are tested first, so no points are copied while the guide lines
    // are hidden.
    if (shown && group && model)
        ModelHintData::getInstance()->refreshModel(model, supportPoints(group), shown);
}

void AutoSupportAccess::addPillar(SupportGroup* group, const QVector3D& top, const QVector3D& bottom,
                                  float radiusTop, float radiusBottom, float platformLevel)
{
    zqAddSupport* engine = engineOf(group);
    if (!engine)
        return;
    // The context lives on in the engine between calls, so group, model and base height are set
    // before the pillar is built, or it could take those of an earlier one.
    AddSupportCtx& ctx = engine->context();
    ctx.group = group;
    ctx.modelId = group->modelId;
    ctx.model = group->model();
    ctx.baseZ = platformLevel;
    // A local copy: whatever the builder does to the foot does not reach the caller.
    QVector3D foot = bottom;
    ctx.addPillar(top, foot, false, true, radiusTop, radiusBottom);
}
