// A slicing run: the layer list is built and every layer is measured (resin
// volume, per-layer areas) on pool workers, one layer per task.
#include "slicer/SlicerJob.h"

#include "slicer/MultiProfileWalk.h"
#include "platform/PcInfo.h"
#include "geometry/PixelRunRasterizer.h"
#include "slicer/LayerCollision.h"
#include "slicer/LayerCut.h"
#include "slicer/LayerWallThickness.h"
#include "slicer/SlicerElement.h"
#include "slicer/SlicerJobCutFrontier.h"
#include "slicer/SlicerJobPool.h"
#include "core/ViewStatePort.h"
#include "core/ReleaseStorage.h"
#include "core/HugePages.h"

#include <QMutexLocker>
#include <QThreadPool>
#include <QWaitCondition>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <exception>
#include <map>

void SlicerJob::setRunParameters(float height, float machineHeight, int resolutionX, int resolutionY)
{
    layerHeight = height;
    machineHeight_ = machineHeight > 0.0f ? machineHeight : 1e9f;
    resolutionX_ = resolutionX;
    resolutionY_ = resolutionY;
}

float SlicerJob::highestTop_() const
{
    float top = 0.0f;
    for (const std::vector<SlicerElement>* list : {&pool_->models, &pool_->supports, &pool_->rafts})
        for (const SlicerElement& e : *list)
            if (e.mesh)
                top = std::max(top, e.position.z() + e.boxMax.z());
    return top;
}

std::vector<SliceLayer*> SlicerJob::walkLayers_() const
{
    std::shared_ptr<const LayerWalkInputs> inputs = walkInputs_;
    if (!sceneRun_ || !inputs) {
        // Inputs handed over directly: the plain walk of one layer height.
        auto plain = std::make_shared<LayerWalkInputs>();
        plain->profiles[QString()].layerHeight = layerHeight;
        plain->buildHeight = machineHeight_;
        LayerWalkModel top;
        top.top = highestTop_();
        plain->models.push_back(top);
        inputs = plain;
    }
    LayerParaContext context;
    context.inputs = inputs;
    MultiProfileWalk::init(context);
    std::vector<SliceLayer*> layers;
    while (MultiProfileWalk::next(context, MultiProfileWalk::slicerTag)) {
        if (!(context.para.layerZ < double(machineHeight_)))
            continue;
        auto* layer = new SliceLayer;
        layer->cutHeight = float(context.para.layerZ);
        layer->topHeight = float(context.para.layerTopHeight);
        for (int key : context.activeParts)
            layer->modelIds.insert(key, key);
        layers.push_back(layer);
    }
    return layers;
}

namespace {
// The progress shown after `layers` of `count` are done, in whole percent.
int progressPercent(int layers, int count)
{
    return int(layers * 75.0 / count + 25);
}

// Raised from the job thread on the window's thread, ahead of the done slot
// that lowers it there: the keys and buttons read the flag on that thread.
void showSlicingUnderWay()
{
    ViewStatePort* view = ViewStatePort::instance();
    QMetaObject::invokeMethod(view, [view] { view->setIsSlicerFlag(true); });
}
} // namespace

// What a run under way replaces (put back when it fails) and the tasks
// that cut its layers.
struct SlicerJob::RunUnderWay_
{
    std::vector<SliceLayer*> previous;
    SlicerJobPool::Inputs previousInputs;
    double previousVolume = 0.0;
    bool previousValid = false;
    // The plate's change count when the run began.
    quint64 plateChangesAtStart = 0;
    SlicerJobCutFrontier* frontier = nullptr;
    // A writer that waits for layers on the shared pool's threads would
    // keep the cut's tasks from starting there: the cut has threads of its
    // own then.
    std::unique_ptr<QThreadPool> ownThreads;
    // The layer headers every worker reads. Held here too, so they are
    // freed on this thread, where they were made, not by the last worker.
    SliceLayerStore::SharedHeaders workerHeaders;
    std::vector<std::unique_ptr<SlicerJob>> workers;
    std::vector<QFuture<bool>> futures;
    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    std::atomic<int> finished{0};
    QMutex mutex;
    QWaitCondition progressed;
    int exited = 0;
};

void SlicerJob::exec()
{
    if (startRun(nullptr))
        finishRun();
}

bool SlicerJob::startRun(SlicerJobCutFrontier* frontier)
{
    const bool empty = sceneRun_ ? !scene_ || scene_->empty() : (!pool_ || pool_->models.empty());
    if (!pool_ || empty) {
        cancelRequested = true;
        return false;
    }
    // The run the job queue started is the slicing the window waits for
    // (its done slot lowers the flag); a save slicing for its file is not.
    if (running)
        showSlicingUnderWay();
    emit infoSig(tr("Slicing..."));
    setProgress(0.02f);
    collided = false;
    layersStopped_ = false;
    errorText.clear();
    {
        QMutexLocker lock(&resultMutex_);
        collidedIds_.clear();
    }

    // The new run works on its own layer list and element lists; the
    // previous result stays whole until the run has succeeded.
    run_ = std::make_shared<RunUnderWay_>();
    run_->frontier = frontier;
    run_->previousVolume = resinVolume();
    run_->previousValid = sliceDataValid;
    run_->plateChangesAtStart = plateChanges_;
    {
        QMutexLocker lock(&layers_.mutex());
        layers_.swap(run_->previous);
        cacheLayer_ = nullptr;
    }
    if (sceneRun_)
        run_->previousInputs = pool_->takeInputs();
    else
        run_->previousInputs.layerStats = pool_->layerStats;
    {
        QMutexLocker lock(&resultMutex_);
        resinVolume_ = 0.0;
    }
    const bool prepared = !sceneRun_ || prepare();
    if (prepared) {
        std::vector<SliceLayer*> layers = walkLayers_();
        layers_.swap(layers);
    }
    const SliceLayerStore::Records& layers = layers_.records();
    pool_->layerStats.assign(layers.size(), LayerStats());
    for (size_t i = 0; i < layers.size(); ++i)
        pool_->layerStats[i].height = layers[i]->cutHeight;

    launchLayerWorkers_();
    return true;
}

void SlicerJob::finishRun()
{
    if (!run_)
        return;
    awaitLayerWorkers_();
    const SliceLayerStore::Records& layers = layers_.records();
    collided = !collidedModelIds().isEmpty();
    const bool failed = cancelRequested || layersStopped_ || layers.empty();
    const std::shared_ptr<RunUnderWay_> run = std::move(run_);
    QMutexLocker lock(&layers_.mutex());
    if (failed) {
        releaseStorage(runCuts_);
        layers_.replace(std::move(run->previous));
        if (sceneRun_)
            pool_->restoreInputs(std::move(run->previousInputs));
        else
            pool_->layerStats = run->previousInputs.layerStats;
        QMutexLocker volumeLock(&resultMutex_);
        resinVolume_ = run->previousVolume;
        // A plate changed while the run worked leaves the old layers stale too.
        settleValidity_(run->previousValid, run->plateChangesAtStart);
        if (!cancelRequested)
            cancelRequested = true;
        return;
    }
    for (SliceLayer* layer : run->previous)
        delete layer;
    run->previous.clear();
    attachLayerCuts_();
    cacheLayer_ = nullptr;
    ++runCounter_;
    raster_.markBuffersStale();
    // Layers of a scene captured before the plate last changed are written
    // where they were asked for, but are not the plate's slice.
    settleValidity_(true, sceneRun_ && scene_ ? scene_->plateChanges : run->plateChangesAtStart);
    wallThicknessMeasured_ = measureWallThickness;
    publishResult_();
    setProgress(1.0f);
    if (sceneRun_)
        emit ViewStatePort::instance()->updateRequestSig();
}

bool SlicerJob::stillCurrent_(quint64 capturedAt) const
{
    return this != existingInstance() || plateChanges_ == capturedAt;
}

void SlicerJob::settleValidity_(bool valid, quint64 capturedAt)
{
    sliceDataValid = valid && stillCurrent_(capturedAt);
    // A change counts before it clears the flag: one that came between the
    // test and the store is seen here.
    if (sliceDataValid && !stillCurrent_(capturedAt))
        sliceDataValid = false;
}

std::vector<float> SlicerJob::layerTops_() const
{
    std::vector<float> tops;
    for (const SliceLayer* layer : layers_.records())
        tops.push_back(layer->topHeight);
    return tops;
}

// Every worker takes the next layer as soon as it is free, from one shared
// counter; a task that returns true (a collision, a failure) or a cancel
// stops the others from taking more.
void SlicerJob::launchLayerWorkers_()
{
    RunUnderWay_& run = *run_;
    if (run.frontier)
        run.frontier->begin(layerTops_());
    const int count = int(layers_.records().size());
    if (count == 0 || cancelRequested) {
        if (run.frontier)
            run.frontier->end();
        return;
    }
    // The output does not depend on how many workers share the layers, so
    // every thread the free memory allows takes part.
    const int allowed = workerLimit > 0 ? workerLimit : std::max(PcInfo::threadWorkerCount(), 2);
    const int n = std::min(allowed, count);
    if (measureWallThickness)
        cutter_.wallThickness().setup(pool_->models);
    else
        cutter_.wallThickness().clear();
    runCuts_.assign(size_t(count), nullptr);
    run.workerHeaders = layers_.sharedHeaderCopies();
    for (int k = 0; k < n; ++k)
        run.workers.emplace_back(pool_->makeWorker(k, *this, run.workerHeaders));
    QThreadPool* threads = QThreadPool::globalInstance();
    if (run.frontier) {
        run.ownThreads = std::make_unique<QThreadPool>();
        run.ownThreads->setMaxThreadCount(n);
        threads = run.ownThreads.get();
    }
    const auto percentAfter = [count](int layers) { return progressPercent(layers, count); };
    for (int k = 0; k < n; ++k) {
        SlicerJob* job = run.workers[size_t(k)].get();
        run.futures.push_back(QtConcurrent::run(threads, [this, &run, job, k, count, n, percentAfter] {
            HugePages::adviseThreadHeap();
            bool stopped = false;
            for (int layer = run.next++; layer < count && !run.stop && !cancelRequested; layer = run.next++) {
                stopped = measureLayerTask_(*job, k, layer);
                if (stopped) {
                    run.stop = true;
                    if (run.frontier)
                        run.frontier->stop();
                }
                // The waiting thread is woken when the percent it shows
                // changes, not for every layer: the workers would queue on
                // its lock.
                const int done = ++run.finished;
                if (stopped || percentAfter(done) != percentAfter(done - 1)) {
                    QMutexLocker lock(&run.mutex);
                    run.progressed.wakeAll();
                }
                if (stopped)
                    break;
            }
            // Each worker frees what it built up on its own thread, so the
            // release after the pass has little left to do.
            job->releaseCutScratch_();
            QMutexLocker lock(&run.mutex);
            if (++run.exited == n && run.frontier)
                run.frontier->end();
            run.progressed.wakeAll();
            return stopped;
        }));
    }
}

// This thread reports the progress until every worker has left.
void SlicerJob::awaitLayerWorkers_()
{
    RunUnderWay_& run = *run_;
    const int n = int(run.workers.size());
    const int count = int(layers_.records().size());
    const auto percentAfter = [count](int layers) { return progressPercent(layers, count); };
    int shown = 25;
    {
        QMutexLocker lock(&run.mutex);
        while (run.exited < n) {
            if (cancelRequested)
                run.stop = true;
            const int percent = percentAfter(run.finished);
            if (percent != shown) {
                setProgress(percent / 100.0f);
                shown = percent;
            }
            run.progressed.wait(&run.mutex, 100);
        }
    }
    for (QFuture<bool>& f : run.futures) {
        f.waitForFinished();
        if (f.result())
            layersStopped_ = true;
    }
    run.futures.clear();
    run.workers.clear();
    run.ownThreads.reset();
}

bool SlicerJob::measureLayerTask_(SlicerJob& worker, int workerIndex, int layerIndex)
{
    // A layer that cannot be measured (memory) stops the run here instead
    // of unwinding through the pool thread.
    try {
        return worker.measureLayer_(workerIndex, layerIndex);
    } catch (const std::exception& e) {
        QMutexLocker lock(&resultMutex_);
        errorText = tr("Layer %1 could not be sliced: %2").arg(layerIndex + 1).arg(QString::fromLocal8Bit(e.what()));
        return true;
    }
}

void SlicerJob::releaseCutScratch_()
{
    cutter_.releaseScratch();
    layers_.replace({});
}

void SlicerJob::keepLayerCut_(int layerIndex, std::shared_ptr<const LayerCut> cut)
{
    SlicerJob* owner = mainJob_ ? mainJob_ : this;
    if (layerIndex < 0 || size_t(layerIndex) >= owner->runCuts_.size())
        return;
    if (owner->run_ && owner->run_->frontier)
        owner->run_->frontier->layerCut(layerIndex, cut);
    owner->runCuts_[size_t(layerIndex)] = std::move(cut);
}

// Layer records of a successful run take the cuts its pass kept.
void SlicerJob::attachLayerCuts_()
{
    const SliceLayerStore::Records& layers = layers_.records();
    for (size_t i = 0; i < layers.size() && i < runCuts_.size(); ++i)
        layers[i]->cut = std::move(runCuts_[i]);
    releaseStorage(runCuts_);
}

void SlicerJob::syncWorkerFromMain(SlicerJob& worker) const
{
    syncWorkerSettings_(worker);
    worker.layers_.replace(layers_.headerCopies());
}

void SlicerJob::syncWorkerFromMain(SlicerJob& worker, SliceLayerStore::SharedHeaders headers) const
{
    syncWorkerSettings_(worker);
    worker.layers_.share(std::move(headers));
}

void SlicerJob::syncWorkerSettings_(SlicerJob& worker) const
{
    worker.raster_.setPlatform(raster_.platformWidth(), raster_.platformDepth());
    // The worker keeps the correction of its making: a view installing
    // another one meanwhile changes what it draws next, not this worker's cut.
    worker.setCorrectionRect_(correction_());
    worker.layerHeight = layerHeight;
    worker.machineHeight_ = machineHeight_;
    worker.resolutionX_ = resolutionX_;
    worker.resolutionY_ = resolutionY_;
    worker.volumeWhenSlicing = volumeWhenSlicing;
    worker.resinVolume_ = 0.0;
    worker.cutter_.wallThickness().setupLike(cutter_.wallThickness());
    worker.madeDuringRun_ = run_ != nullptr;
}

void SlicerJob::adoptLayerCut(int index, std::shared_ptr<const LayerCut> cut)
{
    QMutexLocker lock(&layers_.mutex());
    const SliceLayerStore::Records& layers = layers_.records();
    if (index >= 0 && size_t(index) < layers.size() && !layers[size_t(index)]->cut)
        layers[size_t(index)]->cut = std::move(cut);
}

bool SlicerJob::measureLayer_(int /*workerIndex*/, int layerIndex)
{
    collided = false;
    const float z = layers_.records()[size_t(layerIndex)]->cutHeight;
    PathList models, supports, rafts;
    std::vector<int32_t> numbers;
    std::vector<int> owners;
    auto cut = std::make_shared<LayerCut>();
    keptCut_ = cut.get();
    keptList_ = LayerCut::models;
    // Collisions and supports are measured whatever the volume switch says.
    const bool saved = volumeWhenSlicing;
    volumeWhenSlicing = true;
    layerSlice(pool_->models, z, layerIndex, models, numbers, false, &owners);
    if (checkCollision_(models, owners, pool_->models)) {
        volumeWhenSlicing = saved;
        keptCut_ = nullptr;
        collided = true;
        return true;
    }
    // Supports count by their pixel runs, as they are printed.
    keptList_ = LayerCut::supports;
    layerSlice(pool_->supports, z, layerIndex, supports, numbers, false);
    volumeWhenSlicing = saved;
    if (!supports.empty() && resolutionX_ > 2 && resolutionY_ > 2) {
        PixelRunRasterizer raster;
        const float width = raster_.platformWidth(), depth = raster_.platformDepth();
        const double area = raster.contourArea(supports, QVector2D(-width / 2, depth / 2), double(width) / resolutionX_,
                                               double(depth) / resolutionY_, resolutionX_, resolutionY_);
        addResinVolume_(double(layerThickness_(layerIndex)) * area);
    }
    // Unmeasured rafts are still cut, for the render.
    keptList_ = LayerCut::rafts;
    layerSlice(pool_->rafts, z, layerIndex, rafts, numbers, !volumeWhenSlicing);
    keptCut_ = nullptr;
    cut->shrink();
    keepLayerCut_(layerIndex, std::move(cut));
    return false;
}

bool SlicerJob::checkCollision_(const PathList& contours, const std::vector<int>& owners,
                                const std::vector<SlicerElement>& inputs)
{
    // One model alone meets nothing: its section need not be gathered.
    const auto differentModel = [&](size_t i) {
        return inputs[size_t(owners[i])].modelId != inputs[size_t(owners[0])].modelId;
    };
    bool several = false;
    for (size_t i = 1; i < contours.size() && i < owners.size() && !several; ++i)
        several = differentModel(i);
    if (!several)
        return false;
    // The section of every model, by model id.
    std::map<int, PathList> sections;
    for (size_t i = 0; i < contours.size() && i < owners.size(); ++i)
        sections[inputs[size_t(owners[i])].modelId].push_back(contours[i]);
    bool found = false;
    for (auto a = sections.begin(); a != sections.end(); ++a)
        for (auto b = std::next(a); b != sections.end(); ++b)
            if (LayerCollision::overlap(a->second, b->second)) {
                markCollided_(a->first, b->first);
                found = true;
            }
    return found;
}

void SlicerJob::markCollided_(int modelA, int modelB)
{
    SlicerJob* target = mainJob_ ? mainJob_ : this;
    QMutexLocker lock(&target->resultMutex_);
    target->collidedIds_.insert(modelA);
    target->collidedIds_.insert(modelB);
}

QSet<int> SlicerJob::collidedModelIds() const
{
    QMutexLocker lock(const_cast<QMutex*>(&resultMutex_));
    return collidedIds_;
}
