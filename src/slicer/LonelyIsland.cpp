/*
 * Looks for islands by comparing each layer after the first with the one below it, with layers
 * drawn from the sliced scene or read from an opened file. A run loads a batch of layers in
 * parallel, waits, searches them in parallel, and carries the last layer over as the base of the
 * next batch. Findings collect in a point map per layer and in a list of descriptions that is
 * handed to the GUI thread at the end. Erasing moves points from that map to a colour map, which
 * later runs on the sliced scene paint over the drawn layers.
 */
#include "slicer/LonelyIsland.h"

#include "slicer/SlicerLog.h"
#include "slicer/ToolDialogsPort.h"
#include "platform/PcInfo.h"
#include "slicer/IslandListPort.h"
#include "jobs/JobSequence.h"
#include "slicer/IslandPixelsPort.h"
#include "slicer/SlicerJob.h"
#include "slicer/SlicerJobPool.h"
#include "slicer/SignalHubPort.h"
#include "core/ViewStatePort.h"
#include "jobs/GuiThreadCall.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFuture>
#include <QSet>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <climits>

namespace {


// The weights add up to 32, which the shift divides out again: white gives 255 * 32 / 32 = 255,
// pure green 255 * 16 / 32 = 127.
int greyOf(QRgb colour)
{
    return (qRed(colour) * 11 + qGreen(colour) * 16 + qBlue(colour) * 5) >> 5;
}

// Packs x into the upper half and y into the lower. The unsigned cast keeps the sign bits of a
// negative y from spilling over x.
qint64 pointKey(const QPoint& p)
{
    return (qint64(p.x()) << 32) | quint32(p.y());
}

// Filled in by getInstance once the object is built, so that existingInstance can look without
// creating it.
std::atomic<LonelyIsland*> madeInstance{nullptr};

} // namespace

// The initialiser of the static runs once, even when several threads ask at the same time.
LonelyIsland* LonelyIsland::getInstance()
{
    static LonelyIsland* instance = [] {
        auto* island = new LonelyIsland(SlicerJob::getInstance(), SlicerJobPool::getInstance());
        madeInstance = island;
        return island;
    }();
    return instance;
}

// Null until getInstance has finished making the object.
LonelyIsland* LonelyIsland::existingInstance()
{
    return madeInstance;
}

LonelyIsland::LonelyIsland(SlicerJob* mainJob, SlicerJobPool* pool)
    : mainJob_(mainJob), pool_(pool), infoModel_(IslandListPort::instance())
{
    name = QStringLiteral("LonelyIsland");
    // A loader opening a file on the job thread may be the first to ask:
    // the job's slots and notifications still belong to the GUI thread.
    if (QCoreApplication* app = QCoreApplication::instance())
        moveToThread(app->thread());
    ViewStatePort* view = ViewStatePort::instance();
    // Read once by hand, because the notification connected below reports only later changes.
    inPreview_ = view->uiMode == QLatin1String("preview");
    connect(this, &Job::pogressSig, view, &ViewStatePort::setProgressValue);
    connect(this, &Job::infoSig, view, &ViewStatePort::setProgressText);
    connect(view, &ViewStatePort::uiMode_Notify, this, &LonelyIsland::uiModeChangeSlot);
    allClean();
}

LonelyIsland::~LonelyIsland()
{
    releaseBuffers_();
}

void LonelyIsland::setLonelyIslandLayerTotal(int value)
{
    lonelyIslandLayerTotal_ = value;
    emit lonelyIslandLayerTotal_Notify();
}

void LonelyIsland::setRiskLayerTotal(int value)
{
    riskLayerTotal_ = value;
    emit riskLayerTotal_Notify();
}

void LonelyIsland::setProgressVal(float value)
{
    progressVal_ = value;
    emit progressVal_Notify();
}

void LonelyIsland::setIsCanGetData(bool value)
{
    isCanGetData_ = value;
    emit isCanGetData_Notify();
}

void LonelyIsland::setRunning_(bool value)
{
    isRuning_ = value;
    emit isRuning_Notify();
}

// The run copies the value under the same lock in takeLayerSource_, so a change made after that
// copy waits for the next run.
void LonelyIsland::setDisplayCorrection(const std::optional<DisplayCorrection>& correction)
{
    QMutexLocker lock(&correctionLock_);
    correction_ = correction;
}

void LonelyIsland::start()
{
    qCDebug(slicerLog) << "add job lonelyIsland ";
    setDisplayCorrection(DisplayCorrection::ofCurrentPrinter());
    // Disconnecting first keeps repeated starts from stacking connections, which would call
    // done_Slot several times for one run.
    disconnect(this, &Job::doneSig, this, &LonelyIsland::done_Slot);
    connect(this, &Job::doneSig, this, &LonelyIsland::done_Slot);
    JobSequence::getInstance()->addJob(this);
}

void LonelyIsland::exec()
{
    setRunning_(true);
    QElapsedTimer timer;
    timer.start();
    detect_();
    qCDebug(slicerLog) << "detect island use time : " << timer.elapsed();
}

// Slot 0 holds the layer below the batch and slots 1 to workerCount_ the batch itself. With 4
// workers and 10 layers, layer 0 is loaded first, then the batches are layers 1 to 4, 5 to 8, and
// 9 alone. The closing steps run for refused and stopped runs too, so the running flag and the
// buffers are reset either way.
void LonelyIsland::detect_()
{
    emit infoSig(tr("Detect Islands..."));
    setProgress(0.01f);
    {
        QMutexLocker lock(&infoLock_);
        runInfos_.clear();
    }
    postToGuiThread([model = infoModel_] {
        model->clearData();
        model->updateModel();
    });
    const bool haveSource = takeLayerSource_();
    const bool usable = haveSource && totalNum_ <= maxLayerCount;
    // A refused source marks no layers: a bogus count must not size the marks.
    const int layers = usable ? int(totalNum_) : 0;
    postToGuiThread([layers] { IslandPixelsPort::instance()->resetForRun(layers); });
    // Must come before the flag is set to false below, since allClean turns isCanGetData on.
    allClean();

    if (!usable) {
        setIsCanGetData(false);
    } else if (prepareBuffers_()) {
        // Layer 0 has no layer below it and is not searched. It is loaded into the last slot
        // because the loop begins by swapping that slot into slot 0.
        if (totalNum_ != 0)
            getWhichLayerImageDat_(workerCount_, 0);
        quint64 next = 1;
        bool stopped = false;
        while (next < totalNum_) {
            // The pointer and the owner of its pixels move together. If only the pointer moved,
            // loading the last slot again would overwrite the base layer while it is still needed.
            // Before each swap the last slot is full, as only the final batch can be short.
            std::swap(slots_[0], slots_[size_t(workerCount_)]);
            std::swap(owners_[0], owners_[size_t(workerCount_)]);
            const int tasks = int(std::min<quint64>(quint64(workerCount_), totalNum_ - next));
            const int first = int(next);
            // The whole batch is loaded before any search starts: task i of the search also reads
            // slot i, which another task has filled.
            runBatch_(tasks, [this, first](int i) { getWhichLayerImageDat_(i + 1, first + i); });
            // Tested between batches, when no task is still using the slots.
            if ((stopped = shouldStop_()))
                break;
            runBatch_(tasks, [this, first](int i) {
                findLayerIslands(i);
                recordLayerIslands(first + i, i);
            });
            if ((stopped = shouldStop_()))
                break;
            next += quint64(tasks);
            setProgress(float(double(next) / double(totalNum_)));
        }
        if (stopped)
            stopRun_();
    }
    emit islandListsChangedSig();
    // After a stop the list is already emptied by stopRun_, so this publishes an empty one.
    publishIslandInfos_();
    releaseBuffers_();
    setProgress(0.0f);
    emit infoSig(QString());
    setRunning_(false);
}

// Chooses the source and sets the layer count and image size. An unusable size is refused only
// when there are layers: an empty source passes, and the run then ends without loading anything.
bool LonelyIsland::takeLayerSource_()
{
    slicedScene_ = mainJob_ && mainJob_->sliceDataValid;
    runCorrection_.reset();
    QSize size;
    if (slicedScene_) {
        std::optional<DisplayCorrection> correction;
        {
            // Only the copy is made under the lock; installing the correction happens after it is
            // released.
            QMutexLocker lock(&correctionLock_);
            correction = correction_;
        }
        // The workers draw with the corners the main job holds.
        runCorrection_ = DisplayCorrection::install(correction, *mainJob_);
        // The shared pointer keeps the result alive while its values are read.
        const std::shared_ptr<const SliceResult> result = mainJob_->result();
        totalNum_ = quint64(result->layerCount());
        size = QSize(result->resolutionX, result->resolutionY);
    } else {
        int count = 0;
        emit ViewStatePort::instance()->requestPaintPreviewLayerCnt(count);
        // A negative count wraps to a huge one: -1 becomes 2^64 - 1, which the layer limit in
        // detect_ refuses.
        totalNum_ = quint64(qint64(count));
        QMutexLocker lock(&readerLock_);
        // The answer comes back through the reference, so the receiver has to run before emit
        // returns. With no receiver the size stays at -1 x -1 and is refused below.
        emit getLayerImageSizeSig(size);
    }
    // A size from a file must fit what a printer can show before buffers
    // are made for it.
    if (size.width() <= 0 || size.height() <= 0 || size.width() > maxResolution || size.height() > maxResolution) {
        width_ = height_ = 0;
        return totalNum_ == 0;
    }
    width_ = size.width();
    height_ = size.height();
    return true;
}

// Makes one slot more than there are workers, for the layer below the batch, and one finder per
// worker so that searches share no working state. In file mode a 1920 x 1080 layer takes 2,073,600
// pixels of two bytes, about 4 MB per slot, so running out of memory is handled as a failed start
// and not left to end the program.
bool LonelyIsland::prepareBuffers_()
{
    releaseBuffers_();
    workerCount_ = std::max(2, PcInfo::computeWorkerCount());
    const int m = workerCount_;
    const size_t pixels = size_t(width_) * size_t(height_);
    try {
        slots_.assign(size_t(m) + 1, nullptr);
        owners_.resize(size_t(m) + 1);
        finders_.resize(size_t(m));
        for (LayerIslandFinder& finder : finders_)
            finder.resize(width_, height_);
        for (int i = 0; i <= m; ++i) {
            if (slicedScene_) {
                owners_[size_t(i)].worker.reset(new SlicerJob(pool_, i, mainJob_));
                mainJob_->syncWorkerFromMain(*owners_[size_t(i)].worker);
            } else {
                owners_[size_t(i)].buffer.assign(pixels, 0);
            }
        }
        // One entry per loading task, so slot s uses entry s - 1. Slot 0 needs none, as it is
        // filled by swapping.
        if (!slicedScene_)
            raw_.assign(size_t(m), std::vector<unsigned char>());
    } catch (const std::bad_alloc&) {
        qCWarning(slicerLog) << "LonelyIsland: not enough memory for" << width_ << "x" << height_ << "layers";
        releaseBuffers_();
        return false;
    }
    return true;
}

// The pointers go first, then the owners they point into. Also called at the end of a run, so the
// memory is not held between runs.
void LonelyIsland::releaseBuffers_()
{
    slots_.clear();
    owners_.clear();
    raw_.clear();
    finders_.clear();
}

// Runs task(0) to task(count - 1) on the global pool and returns when all have finished. Each call
// works on its own copy of the task, so results have to go through what the task points to.
template <typename Task>
void LonelyIsland::runBatch_(int count, Task task)
{
    QList<QFuture<void>> futures;
    for (int i = 0; i < count; ++i)
        futures.append(QtConcurrent::run(QThreadPool::globalInstance(), [task, i] { task(i); }));
    for (QFuture<void>& f : futures)
        f.waitForFinished();
}

// Leaving the preview ends a run just as a cancel does.
bool LonelyIsland::shouldStop_() const
{
    return !inPreview_ || cancelRequested;
}

// Sets the cancel flag as well, so a run ended by a mode change also counts as cancelled, and
// drops the islands found so far. The hub is called through invokeMethod so that the call runs on
// the hub's own thread.
void LonelyIsland::stopRun_()
{
    cancelRequested = true;
    setRunning_(false);
    allClean();
    SignalHubPort* hub = SignalHubPort::instance();
    QMetaObject::invokeMethod(hub, [hub] { hub->setDeleteIslandFlag(false); });
}

bool LonelyIsland::getWhichLayerImageDat_(int slot, int layer)
{
    // Cleared before anything can fail, so a failed load leaves a null slot and not the pixels of
    // an earlier layer. The batches ignore the return value; the null is what the search gets.
    slots_[size_t(slot)] = nullptr;
    if (mainJob_ && mainJob_->running) {
        qCWarning(slicerLog) << "SlicerJob is running";
        return false;
    }
    return slicedScene_ ? loadFromSlicedScene_(slot, layer) : loadFromOpenedFile_(slot, layer);
}

bool LonelyIsland::loadFromOpenedFile_(int slot, int layer)
{
    std::vector<unsigned char>& raw = raw_[size_t(slot - 1)];
    QVector<unsigned char> data;
    {
        // The loader reads its open file through one position: pool tasks
        // take turns, or they would read each other's layers.
        QMutexLocker lock(&readerLock_);
        emit getLayerImageSig(layer, data);
    }
    if (data.isEmpty()) {
        qCWarning(slicerLog) << "LonelyIsland::getWhichLayerImageDat" << 407 << "cannot get image dat";
        return false;
    }
    raw.assign(data.begin(), data.end());
    std::vector<int16_t>& own = owners_[size_t(slot)].buffer;
    // Data of the wrong length is fitted to the layer: 80 bytes for 100 pixels leave the last 20
    // at 0, and surplus bytes are dropped.
    const size_t count = std::min(raw.size(), own.size());
    std::copy(raw.begin(), raw.begin() + ptrdiff_t(count), own.begin());
    std::fill(own.begin() + ptrdiff_t(count), own.end(), int16_t(0));
    slots_[size_t(slot)] = own.data();
    return true;
}

bool LonelyIsland::loadFromSlicedScene_(int slot, int layer)
{
    short* image = nullptr;
    SlicerJob* worker = owners_[size_t(slot)].worker.get();
    const QMatrix4x4* correction = runCorrection_ ? &*runCorrection_ : nullptr;
    if (!worker || worker->getLayerImage(layer, &image, width_, height_, SlicerJob::composeEverything, true, correction) < 0
        || !image) {
        qCWarning(slicerLog) << "get image data error 2";
        return false;
    }
    // Erased islands read as unlit, so they are not found again.
    applyPixelColors_(layer, reinterpret_cast<int16_t*>(image));
    slots_[size_t(slot)] = reinterpret_cast<int16_t*>(image);
    return true;
}

// Called from several pool tasks at once, hence the lock. The colours outlive a run, so each
// position is checked against the current image size before it is written.
void LonelyIsland::applyPixelColors_(int layer, int16_t* image) const
{
    QMutexLocker lock(&colourLock_);
    const auto it = colourMap_.constFind(layer);
    if (it == colourMap_.constEnd())
        return;
    for (const PixelColor& p : it.value()) {
        const int x = p.position.x(), y = p.position.y();
        if (x >= 0 && y >= 0 && x < width_ && y < height_)
            image[size_t(y) * size_t(width_) + size_t(x)] = int16_t(greyOf(p.colour));
    }
}

void LonelyIsland::findLayerIslands(int worker)
{
    // The searched layer comes first, the one below second. In a batch starting at layer 5, worker
    // 0 compares slot 1 (layer 5) with slot 0 (layer 4). Either pointer is null if its load
    // failed.
    finders_[size_t(worker)].find(slots_[size_t(worker) + 1], slots_[size_t(worker)]);
}

// Runs in parallel for the layers of a batch: each task reads its own finder, and the shared list
// and map are touched only under their locks. A layer without islands gets no map entry, so the
// number of entries is the number of layers with islands.
void LonelyIsland::recordLayerIslands(int layer, int worker)
{
    const std::vector<std::vector<int>>& islands = finders_[size_t(worker)].islands();
    size_t total = 0;
    for (const std::vector<int>& island : islands)
        total += island.size();
    if (total == 0)
        return;
    QVector<QPoint> points;
    points.reserve(int(total));
    QVector<IslandInfo> infos;
    for (size_t k = 0; k < islands.size(); ++k) {
        int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
        for (const int index : islands[k]) {
            // Pixels are numbered row by row: at width 100, index 250 is x 50, y 2.
            const int x = index % width_, y = index / width_;
            points.append(QPoint(x, y));
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        IslandInfo info;
        // The middle of the bounding box, rounded down, which for a ring or a hook need not be a
        // pixel of the island. Columns 3 to 6 give centre 4 and width 4.
        info.centreX = (minX + maxX) / 2;
        info.centreY = (minY + maxY) / 2;
        // Shown counting from 1, while the island map is keyed from 0.
        info.layer = QString::number(layer + 1);
        info.label = QStringLiteral("_ %1 x: %2, y: %3").arg(k).arg(info.centreX).arg(info.centreY);
        info.size = QSize(maxX - minX + 1, maxY - minY + 1);
        infos.append(info);
    }
    {
        // Tasks arrive here in no fixed order, so the list is not in layer order until the model
        // sorts it on publishing.
        QMutexLocker lock(&infoLock_);
        runInfos_ += infos;
    }
    QMutexLocker lock(&islandMapLock_);
    islandMap_.insert(layer, points);
}

// The posted call carries its own copy of the list, so it needs no lock and is not affected if a
// new run clears runInfos_ first.
void LonelyIsland::publishIslandInfos_()
{
    QVector<IslandInfo> infos;
    {
        QMutexLocker lock(&infoLock_);
        infos = runInfos_;
    }
    // The list model belongs to the GUI thread: views read it there.
    postToGuiThread([model = infoModel_, infos] {
        model->clearData();
        for (const IslandInfo& info : infos)
            model->appendIsland(info);
        model->sortByLayer();
        model->updateModel();
    });
}

// Drops the results but keeps the erased pixels in colourMap_, so a new run does not bring them
// back. The notifications go out before the map lock is taken, so a directly connected slot may
// read the map without blocking on it.
void LonelyIsland::allClean()
{
    {
        QMutexLocker lock(&infoLock_);
        runInfos_.clear();
    }
    postToGuiThread([model = infoModel_] { model->clearData(); });
    setRiskLayerTotal(0);
    setLonelyIslandLayerTotal(0);
    setProgressVal(0.0f);
    setIsCanGetData(true);
    QMutexLocker lock(&islandMapLock_);
    islandMap_.clear();
}

void LonelyIsland::done_Slot(Job* /*job*/)
{
    setRiskLayerTotal(0);
    // Counts layers, not islands: three islands on one layer count as 1. With the risk total just
    // set to 0, this figure decides whether the dialog opens.
    setLonelyIslandLayerTotal(islandLayerCount());
    if (riskLayerTotal_ != 0 || lonelyIslandLayerTotal_ != 0)
        ToolDialogsPort::instance()->setIslandInfoDialogVisible(true);
}

void LonelyIsland::uiModeChangeSlot()
{
    const QString& mode = ViewStatePort::instance()->uiMode;
    // Any mode but preview makes shouldStop_ end a running search, yet only the model mode goes on
    // to discard the results and the erased pixels.
    inPreview_ = mode == QLatin1String("preview");
    if (mode != QLatin1String("model"))
        return;
    {
        QMutexLocker lock(&colourLock_);
        colourMap_.clear();
    }
    allClean();
}

bool LonelyIsland::hasIslandLayer(int layer) const
{
    QMutexLocker lock(&islandMapLock_);
    return islandMap_.contains(layer);
}

int LonelyIsland::islandLayerCount() const
{
    QMutexLocker lock(&islandMapLock_);
    return islandMap_.size();
}

QList<int> LonelyIsland::islandLayers() const
{
    QMutexLocker lock(&islandMapLock_);
    return islandMap_.keys();
}

// Leaves out untouched when the layer has no entry, so the caller should pass an empty list to
// tell the cases apart.
void LonelyIsland::getLayerIslandPoints(int layer, QVector<QPoint>& out) const
{
    QMutexLocker lock(&islandMapLock_);
    const auto it = islandMap_.constFind(layer);
    if (it != islandMap_.constEnd())
        out = it.value();
}

// As with the island points, a layer without colours leaves out as it was.
void LonelyIsland::getLayerPixelColors(int layer, QVector<PixelColor>& out) const
{
    QMutexLocker lock(&colourLock_);
    const auto it = colourMap_.constFind(layer);
    if (it != colourMap_.constEnd())
        out = it.value();
}

// Takes the islands of one layer, or of all layers for -1, out of the map and records their pixels
// as black. A layer without islands changes nothing. The lock is given up while the total is
// notified, so that slots may read the map.
void LonelyIsland::eraseIslands(int layer)
{
    QList<int> layers;
    {
        QMutexLocker lock(&islandMapLock_);
        if (layer != -1 && !islandMap_.contains(layer))
            return;
        layers = layer == -1 ? islandMap_.keys() : QList<int>{layer};
    }
    setLonelyIslandLayerTotal(layer == -1 ? 0 : std::max(0, lonelyIslandLayerTotal_ - 1));
    // The one place where both locks are held; code that ever needs both must take them in this
    // order, or two threads could block each other.
    QMutexLocker mapLock(&islandMapLock_);
    QMutexLocker colourLock(&colourLock_);
    for (const int l : layers) {
        // Gives an empty list if the layer left the map while it was unlocked, so nothing is added
        // for it.
        const QVector<QPoint> points = islandMap_.take(l);
        QVector<PixelColor>& colours = colourMap_[l];
        // Pixels that already have a colour keep it and are not listed twice. The set spares a
        // search through the whole list for every point.
        QSet<qint64> present;
        for (const PixelColor& c : colours)
            present.insert(pointKey(c.position));
        for (const QPoint& p : points)
            if (!present.contains(pointKey(p))) {
                present.insert(pointKey(p));
                // Colour 0 has grey value 0, which applyPixelColors_ writes as an unlit pixel.
                colours.append(PixelColor{p, 0});
            }
    }
}

// Returns current itself when no layer below has islands. With islands on 3, 8 and 12, current 10
// gives 8 and current 3 gives 3. The found flag admits the first match, which could not beat the
// starting value of best.
int LonelyIsland::nearestIslandLayerBelow(int current) const
{
    QMutexLocker lock(&islandMapLock_);
    int best = current;
    bool found = false;
    for (auto it = islandMap_.constBegin(); it != islandMap_.constEnd(); ++it)
        if (it.key() < current && (!found || it.key() > best)) {
            best = it.key();
            found = true;
        }
    return best;
}

// The mirror of the search below: with islands on 3, 8 and 12, current 8 gives 12, and current 12
// stays 12. Every key is looked at, so the order of the map does not matter.
int LonelyIsland::nearestIslandLayerAbove(int current) const
{
    QMutexLocker lock(&islandMapLock_);
    int best = current;
    bool found = false;
    for (auto it = islandMap_.constBegin(); it != islandMap_.constEnd(); ++it)
        if (it.key() > current && (!found || it.key() < best)) {
            best = it.key();
            found = true;
        }
    return best;
}
