#include "formats/CxdlpLayerRing.h"

#include "platform/PcInfo.h"
#include "formats/OrderedWorkQueue.h"
#include "formats/SliceLayerSource.h"
#include "slicer/LayerRunImage.h"

#include <QCoreApplication>
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

// How far the workers may run ahead of the job thread, per worker: far
// enough that a worker held up for a moment (its core lent to another
// program, a slow layer) does not stop the others, near enough that the
// coded layers waiting for it stay a few megabytes.
const int kLayersAheadPerWorker = 16;

} // namespace

// A coded layer waiting for the job thread.
struct CxdlpLayerRing::Coded
{
    bool rendered = false;
    QString failure;
    Bytes bytes;
};

CxdlpLayerRing::CxdlpLayerRing(SliceLayerSource& source, int width, int height, const std::atomic<bool>* cancelFlag,
                               Progress progress)
    : source_(source), width_(width), height_(height), cancel_(cancelFlag), progress_(std::move(progress))
{
}

bool CxdlpLayerRing::codesRuns_() const
{
    return encodeRuns_ && source_.rendersRuns();
}

int CxdlpLayerRing::workersWanted_(int layerCount) const
{
    // A worker rendering pixels holds a whole picture of them.
    const int workers = codesRuns_() ? std::max(PcInfo::threadWorkerCount(), 2)
                                     : std::clamp(PcInfo::computeWorkerCount(), 2, 4);
    return std::min(workers, std::max(layerCount, 1));
}

bool CxdlpLayerRing::renderAndEncode_(int worker, int layer, const Encode& encode, Bytes& out)
{
    if (codesRuns_()) {
        const LayerRunImage* runs = source_.renderLayerRuns(worker, layer, width_, height_);
        if (!runs)
            return false;
        encodeRuns_(layer, *runs, out);
        return true;
    }
    const uint16_t* image = source_.renderLayer(worker, layer, width_, height_);
    if (!image)
        return false;
    encode(layer, image, out);
    return true;
}

// One worker: takes the next layer as soon as it is free, so no worker
// waits for a slower one while layers are left.
void CxdlpLayerRing::work_(Queue& queue, int layerCount, int worker, const Encode& encode)
{
    int layer = 0;
    while (queue.take(layer, [&](int next) { return !(cancel_ && *cancel_) && next < layerCount; })) {
        Coded done;
        done.rendered = renderAndEncode_(worker, layer, encode, done.bytes);
        if (!done.rendered)
            done.failure = source_.renderError(worker);
        queue.finish(layer, std::move(done));
    }
    source_.endRenderOn(worker);
    queue.leave();
}

CxdlpLayerRing::Outcome CxdlpLayerRing::storeInOrder_(Queue& queue, int layerCount, const Store& store)
{
    for (int layer = 0; layer < layerCount; ++layer) {
        if (cancel_ && *cancel_)
            return Outcome::Cancelled;
        Coded done;
        if (!queue.next(layer, done))
            return Outcome::Cancelled; // the workers stopped at a cancel
        // Each layer moves the bar: a report per handful of layers would
        // leave it standing on a small print until the end.
        if (progress_)
            progress_(float(layer) / float(layerCount));
        if (!done.rendered) {
            // A missing layer would print as nothing at its height: refuse.
            error_ = QCoreApplication::translate("CxDlp", "Layer %1 could not be rendered, nothing was saved. %2")
                         .arg(layer + 1)
                         .arg(done.failure);
            return Outcome::LayerMissing;
        }
        if (!store(layer, done.bytes))
            return Outcome::StoreFailed;
    }
    return Outcome::Done;
}

CxdlpLayerRing::Outcome CxdlpLayerRing::run(int layerCount, const std::vector<int>& flips, const Encode& encode,
                                            const Store& store)
{
    const int workers = source_.beginRender(workersWanted_(layerCount), flips);
    if (workers <= 0) {
        source_.endRender();
        error_ = QCoreApplication::translate("CxDlp", "The layers could not be rendered.");
        return Outcome::LayerMissing;
    }
    if (cancel_ && *cancel_) {
        source_.endRender();
        return Outcome::Cancelled;
    }
    Queue queue(kLayersAheadPerWorker * workers, workers);
    std::vector<QFuture<void>> tasks;
    for (int k = 0; k < workers; ++k)
        tasks.push_back(QtConcurrent::run(QThreadPool::globalInstance(), [this, &queue, layerCount, &encode, k] {
            work_(queue, layerCount, k, encode);
        }));
    const Outcome outcome = storeInOrder_(queue, layerCount, store);
    queue.stop();
    for (QFuture<void>& task : tasks)
        task.waitForFinished();
    source_.endRender();
    return outcome;
}
