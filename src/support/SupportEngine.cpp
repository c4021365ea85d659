/*
 * Keeps the process-wide engine factory and gives the neutral answers of an engine that generates
 * nothing. The working flags follow an order: preprocess sets prepared, refresh then binds model
 * and job, and a mode switch drops all three flags. The published grid and the queue counter are
 * shared between threads, so the first goes through atomic shared_ptr calls and the second through
 * its own mutex.
 */
#include "support/SupportEngine.h"

#include <QString>

#include <atomic>

#include "core/ModelSet.h"
#include "core/SupportSetPort.h"
#include "jobs/Job.h"
#include "support/CrossingGrid.h"
#include "support/SupportGroup.h"

namespace {
std::atomic<SupportEngine::Factory> installedFactory{nullptr};
} // namespace

SupportEngine* SupportEngine::create()
{
    // Acquire pairs with the release store in installFactory: a thread that sees the pointer also
    // sees what the installing thread wrote before it.
    const Factory factory = installedFactory.load(std::memory_order_acquire);
    return factory ? factory() : nullptr;
}

void SupportEngine::installFactory(Factory factory)
{
    installedFactory.store(factory, std::memory_order_release);
}

void SupportEngine::preprocess(int modelId, QObject*)
{
    model = ModelSet::getInstance()->getModelById(modelId);
    prepared = true;
}

void SupportEngine::refresh(int modelId)
{
    if (!isPrepared())
        return;
    model = ModelSet::getInstance()->getModelById(modelId);
    SupportGroup* group = SupportSetPort::instance()->getSupportGroup(modelId);
    // A job that is already bound keeps the reporting; the group, itself a Job, is only the
    // fallback.
    if (!reportingJob)
        reportingJob = group;
    refreshed = true;
    if (reportingJob) {
        reportingJob->setProgress(0.01f);
        reportingJob->setProgress(0.02f);
        if (reportingJob->reportProgress)
            emit reportingJob->infoSig(QStringLiteral("Adding support......."));
    }
}

void SupportEngine::runAutoSupport() {}

void SupportEngine::releaseWorkingData() {}

void SupportEngine::markStale()
{
    // prepared and ready stay set, so the next refresh can bind again without another preprocess.
    refreshed = false;
}

void SupportEngine::onSupportModeSwitched()
{
    prepared = false;
    ready = false;
    refreshed = false;
}

void SupportEngine::beginQueuedPreparation()
{
    std::lock_guard<std::mutex> lock(queuedPreparationMutex);
    ++queuedPreparations;
}

void SupportEngine::finishQueuedPreparation()
{
    std::lock_guard<std::mutex> lock(queuedPreparationMutex);
    // Tested before the count drops, and the mark outlives this call while other jobs are pending.
    // With two queued and one void, the first finish clears the flags and leaves 1, the second
    // clears them again, reaches 0 and removes the mark.
    if (queuedPreparationVoided) {
        // Only the flags, as a cancelled switch job does: the next entry
        // into support mode prepares afresh.
        prepared = false;
        ready = false;
        markStale();
    }
    if (queuedPreparations > 0)
        --queuedPreparations;
    if (queuedPreparations == 0)
        queuedPreparationVoided = false;
}

bool SupportEngine::isPreparationQueued() const
{
    std::lock_guard<std::mutex> lock(queuedPreparationMutex);
    return queuedPreparations > 0;
}

bool SupportEngine::voidQueuedPreparation()
{
    std::lock_guard<std::mutex> lock(queuedPreparationMutex);
    // A mark set with nothing pending would wrongly void the next preparation to be queued.
    if (queuedPreparations == 0)
        return false;
    queuedPreparationVoided = true;
    return true;
}

void SupportEngine::placeSingleSupport(const QVector3D&, const QVector3D&, bool, bool, bool) {}

bool SupportEngine::segmentCollides(const QVector3D&, const QVector3D&, float)
{
    return false;
}

double SupportEngine::rayHitDistance(float length, const QVector3D&, const QVector3D&)
{
    return length;
}

std::shared_ptr<const CrossingGrid> SupportEngine::crossingGrid() const
{
    return std::atomic_load(&publishedGrid);
}

void SupportEngine::publishCrossingGrid(std::shared_ptr<const CrossingGrid> grid)
{
    // Readers use atomic_load on the same pointer; a plain assignment here would race with them.
    std::atomic_store(&publishedGrid, std::move(grid));
}

// --- adding supports by hand ------------------------------------------------

bool SupportEngine::isDirectionClear(const QVector3D&, const QVector2D&)
{
    return false;
}

// --- probes of dragging supports by hand -----------------------------------

bool SupportEngine::smallPillarCollides(const QVector3D&, const QVector3D&, float)
{
    return false;
}

bool SupportEngine::tipCollides(const QVector3D&, const QVector3D&, float, float, bool, bool)
{
    return false;
}

bool SupportEngine::pillarCollides(const QVector3D&, float, float)
{
    return false;
}

bool SupportEngine::lastPillarHit(QVector2D&) const
{
    return false;
}

bool SupportEngine::findSurfaceBelow(const QVector3D&, float, QVector3D&)
{
    return false;
}

void SupportEngine::tailLegs(QVector3D&, float, bool, float, float, float, float, int, std::vector<LegPoints>& out)
{
    // A vector reused by the caller must not show legs from an earlier call.
    out.clear();
}

void SupportEngine::addPillarToPlatform(SupportGroup*, const QVector3D&) {}
