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

void SlicerJob::exec()
{
    const bool empty = sceneRun_ ? !scene_ || scene_->empty() : (!pool_ || pool_->models.empty());
    if (!pool_ || empty) {
        cancelRequested = true;
        return;
    }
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
    std::vector<SliceLayer*> previous;
    SlicerJobPool::Inputs previousInputs;
    const double previousVolume = resinVolume();
    const bool previousValid = sliceDataValid;
    {
        QMutexLocker lock(&layers_.mutex());
        layers_.swap(previous);
        cacheLayer_ = nullptr;
    }
    if (sceneRun_)
        previousInputs = pool_->takeInputs();
    else
        previousInputs.layerStats = pool_->layerStats;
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

    runLayerWorkers();

    collided = !collidedModelIds().isEmpty();
    const bool failed = cancelRequested || layersStopped_ || layers.empty();
    QMutexLocker lock(&layers_.mutex());
    if (failed) {
        releaseStorage(runCuts_);
        layers_.replace(std::move(previous));
        if (sceneRun_)
            pool_->restoreInputs(std::move(previousInputs));
        else
            pool_->layerStats = previousInputs.layerStats;
        QMutexLocker volumeLock(&resultMutex_);
        resinVolume_ = previousVolume;
        sliceDataValid = previousValid;
        if (!cancelRequested)
            cancelRequested = true;
        return;
    }
    for (SliceLayer* layer : previous)
        delete layer;
    previous.clear();
    attachLayerCuts_();
    cacheLayer_ = nullptr;
    ++runCounter_;
    raster_.markBuffersStale();
    sliceDataValid = true;
    wallThicknessMeasured_ = measureWallThickness;
    publishResult_();
    setProgress(1.0f);
    if (sceneRun_)
        emit ViewStatePort::instance()->updateRequestSig();
}

void SlicerJob::runLayerWorkers()
{
    const int count = int(layers_.records().size());
    if (count == 0 || cancelRequested)
        return;
    // The output does not depend on how many workers share the layers, so
    // every thread the free memory allows takes part.
    const int allowed = workerLimit > 0 ? workerLimit : std::max(PcInfo::threadWorkerCount(), 2);
    const int n = std::min(allowed, count);
    if (measureWallThickness)
        cutter_.wallThickness().setup(pool_->models);
    else
        cutter_.wallThickness().clear();
    runCuts_.assign(size_t(count), nullptr);
    pool_->init(n, *this);
    dispatchLayers_(n);
    pool_->clear();
}

// Every worker takes the next layer as soon as it is free, from one shared
// counter; a task that returns true (a collision, a failure) or a cancel
// stops the others from taking more. This thread reports the progress.
void SlicerJob::dispatchLayers_(int n)
{
    const int count = int(layers_.records().size());
    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    QMutex mutex;
    QWaitCondition progressed;
    std::atomic<int> finished{0};
    int exited = 0;
    // The progress shown after `layers` are done, in whole percent.
    const auto percentAfter = [count](int layers) { return int(layers * 75.0 / count + 25); };
    for (int k = 0; k < n; ++k) {
        SlicerJob* job = pool_->workers[size_t(k)];
        pool_->futures[size_t(k)] = QtConcurrent::run(QThreadPool::globalInstance(), [&, job, k] {
            HugePages::adviseThreadHeap();
            bool stopped = false;
            for (int layer = next++; layer < count && !stop; layer = next++) {
                stopped = measureLayerTask_(*job, k, layer);
                if (stopped)
                    stop = true;
                // This thread is woken when the percent it shows changes, not
                // for every layer: the workers would queue on its lock.
                const int done = ++finished;
                if (stopped || percentAfter(done) != percentAfter(done - 1)) {
                    QMutexLocker lock(&mutex);
                    progressed.wakeAll();
                }
                if (stopped)
                    break;
            }
            // Each worker frees what it built up on its own thread, so the
            // pool's release after the pass has little left to do.
            job->releaseCutScratch_();
            QMutexLocker lock(&mutex);
            ++exited;
            progressed.wakeAll();
            return stopped;
        });
    }
    int shown = 25;
    {
        QMutexLocker lock(&mutex);
        while (exited < n) {
            if (cancelRequested)
                stop = true;
            const int percent = percentAfter(finished);
            if (percent != shown) {
                setProgress(percent / 100.0f);
                shown = percent;
            }
            progressed.wait(&mutex, 100);
        }
    }
    for (int k = 0; k < n; ++k) {
        QFuture<bool>& f = pool_->futures[size_t(k)];
        f.waitForFinished();
        if (f.result())
            layersStopped_ = true;
    }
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
    if (layerIndex >= 0 && size_t(layerIndex) < owner->runCuts_.size())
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
    worker.raster_.setPlatform(raster_.platformWidth(), raster_.platformDepth());
    worker.layerHeight = layerHeight;
    worker.machineHeight_ = machineHeight_;
    worker.resolutionX_ = resolutionX_;
    worker.resolutionY_ = resolutionY_;
    worker.volumeWhenSlicing = volumeWhenSlicing;
    worker.resinVolume_ = 0.0;
    worker.cutter_.wallThickness().setupLike(cutter_.wallThickness());
    worker.layers_.replace(layers_.headerCopies());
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
