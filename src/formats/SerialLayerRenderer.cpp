/*
 * Renders a source's layers as 16-bit images and hands them on in layer order. One run overload
 * does so on the calling thread and passes raw images to a sink; the other lets workers render and
 * encode, collects their bytes by layer number and writes them from the calling thread. Both keep
 * the rendering between beginRender and endRender. A cancel returns true like a complete run, so
 * the caller must look at the flag itself. error_ is set for a layer that could not be rendered,
 * not for a refusing sink or write.
 */
#include "formats/SerialLayerRenderer.h"

#include "core/LayerMask.h"
#include "formats/IslandPixelOverlay.h"
#include "formats/SliceLayerSource.h"
#include "platform/PcInfo.h"

#include <QCoreApplication>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace {
// The printers of these files show their screen mirrored in x.
const std::vector<int> mirrorX{0};
} // namespace

SerialLayerRenderer::SerialLayerRenderer(SliceLayerSource& source, const SliceSaveInputs& inputs,
                                         const std::atomic<bool>* cancelFlag, Progress progress, const char* context)
    : source_(source), in_(inputs), cancel_(cancelFlag), progress_(std::move(progress)), context_(context)
{
}

bool SerialLayerRenderer::run(const Sink& sink)
{
    const ProfilePrintPara& p = in_.profile;
    // A mask that is switched off or does not load leaves hasMask_ false, and renderInto_ then
    // skips the masking.
    hasMask_ = p.bImageMask && loadMaskImage(mask_, p.imageMaskFile, in_.resolutionX, in_.resolutionY,
                                             p.maskGrayScaleUnit);
    source_.beginRender(1, mirrorX);
    const bool rendered = renderAll_(sink);
    source_.endRender();
    return rendered;
}

bool SerialLayerRenderer::renderInto_(int worker, int i, std::vector<uint16_t>& image)
{
    const int w = in_.resolutionX, h = in_.resolutionY;
    const uint16_t* samples = source_.renderLayer(worker, i, w, h);
    if (!samples)
        return false;
    // The source's samples are read-only, while islands and mask change pixels, hence the copy.
    // The vector is reused from layer to layer, so at a constant size it need not allocate again.
    image.resize(size_t(w) * size_t(h));
    std::memcpy(image.data(), samples, image.size() * sizeof(uint16_t));
    // The islands go in before the mask, so the mask also acts on their pixels.
    IslandPixelOverlay::applyIslandPixels(source_.islandPixels(i), i, source_.layerCount(), image.data(), w, h,
                                          mirrorX);
    if (hasMask_)
        applyMaskToLayer(reinterpret_cast<short*>(image.data()), mask_.constData(), w, h, mirrorX);
    return true;
}

QString SerialLayerRenderer::layerError_(int index, int worker) const
{
    // The file announces every layer: one missing would print a wrong part.
    return QCoreApplication::translate(context_, "Layer %1 could not be rendered: %2")
        .arg(index + 1)
        .arg(source_.renderError(worker));
}

bool SerialLayerRenderer::renderAll_(const Sink& sink)
{
    const int count = source_.layerCount();
    std::vector<uint16_t> image;
    for (int i = 0; i < count; ++i) {
        if (!renderInto_(0, i, image)) {
            error_ = layerError_(i, 0);
            return false;
        }
        // Reported before the layer is delivered: four layers give 0, 0.25, 0.5 and 0.75, and 1 is
        // not reached here.
        if (progress_)
            progress_(float(i) / float(count));
        if (cancel_ && *cancel_)
            return true;
        if (!sink(i, image))
            return false;
    }
    return true;
}

bool SerialLayerRenderer::run(const Encode& encode, const Write& write, const EncodeRuns& encodeRuns)
{
    const ProfilePrintPara& p = in_.profile;
    hasMask_ = p.bImageMask && loadMaskImage(mask_, p.imageMaskFile, in_.resolutionX, in_.resolutionY,
                                             p.maskGrayScaleUnit);
    // Eight threads and three layers ask for 3 workers, and a source without layers still for 1.
    // The source may grant fewer; a larger answer is capped at the number wanted.
    const int wanted = std::max(1, std::min(PcInfo::threadWorkerCount(), source_.layerCount()));
    const int workers = std::max(1, source_.beginRender(wanted, mirrorX));
    const bool rendered = renderParallel_(std::min(workers, wanted), encode, write, encodeRuns);
    source_.endRender();
    return rendered;
}

namespace {
// What the workers hand to the writing thread.
struct CodedLayers
{
    // Guards the maps, the counters and the stop flag. Writer and workers wait on the same
    // condition, which is why the notifications wake all of them.
    std::mutex mutex;
    std::condition_variable changed;
    std::map<int, QByteArray> coded;
    std::map<int, QString> failedOn; // layer -> why it could not be rendered
    int next = 0;                // the next layer a worker takes
    int written = 0;             // layers the writer is done with
    bool stop = false;
};
// Layers rendered ahead of the writer, per worker: bounds the memory.
const int kSerialLayersAheadPerWorker = 2;
} // namespace

// A shortcut that encodes from runs without making a pixel image. Mask and islands are applied to
// pixels, so a layer with either cannot take it. An empty result is no error; it sends the worker
// to renderInto_.
QByteArray SerialLayerRenderer::codeFromRuns_(int worker, int i, const EncodeRuns& encodeRuns)
{
    if (!encodeRuns || !source_.rendersRuns() || hasMask_ || !source_.islandPixels(i).empty())
        return QByteArray();
    const LayerRunImage* runs = source_.renderLayerRuns(worker, i, in_.resolutionX, in_.resolutionY);
    return runs ? encodeRuns(i, *runs) : QByteArray();
}

bool SerialLayerRenderer::renderParallel_(int workers, const Encode& encode, const Write& write,
                                          const EncodeRuns& encodeRuns)
{
    const int count = source_.layerCount();
    const int ahead = workers * kSerialLayersAheadPerWorker;
    CodedLayers shared;
    auto work = [&](int worker) {
        std::vector<uint16_t> image;
        for (;;) {
            int i;
            {
                std::unique_lock<std::mutex> lock(shared.mutex);
                // next - written counts the layers taken but not yet written. With 4 workers the
                // limit is 8, and taking another waits until the writer has finished one.
                shared.changed.wait(lock, [&] { return shared.stop || shared.next - shared.written < ahead; });
                if (shared.stop || shared.next >= count)
                    return;
                i = shared.next++;
            }
            QByteArray bytes = codeFromRuns_(worker, i, encodeRuns);
            const bool ok = !bytes.isEmpty() || renderInto_(worker, i, image);
            // ok is settled before encode runs, so a layer that encodes to no bytes still counts
            // as coded and reaches write.
            if (ok && bytes.isEmpty())
                bytes = encode(i, image);
            // The error text is kept per worker, so it is fetched before this worker starts
            // another layer.
            const QString why = ok ? QString() : layerError_(i, worker);
            std::lock_guard<std::mutex> lock(shared.mutex);
            if (ok)
                shared.coded.emplace(i, std::move(bytes));
            else
                shared.failedOn.emplace(i, why);
            shared.changed.notify_all();
        }
    };
    std::vector<std::thread> threads;
    for (int k = 0; k < workers; ++k)
        threads.emplace_back(work, k);
    // Must be called without holding the mutex, which the workers need in order to finish. The
    // joins come before any return, because the threads refer to shared and to the callbacks by
    // reference. A worker in the middle of a layer completes it first.
    auto stopWorkers = [&] {
        {
            std::lock_guard<std::mutex> lock(shared.mutex);
            shared.stop = true;
        }
        shared.changed.notify_all();
        for (std::thread& t : threads)
            t.join();
    };

    for (int i = 0; i < count; ++i) {
        QByteArray bytes;
        {
            std::unique_lock<std::mutex> lock(shared.mutex);
            // Waits for exactly this layer, even if later ones are ready. If layer 7 fails while
            // the writer is at 3, layers 3 to 6 are still written before the failure is reported.
            shared.changed.wait(lock, [&] { return shared.coded.count(i) || shared.failedOn.count(i); });
            const auto failed = shared.failedOn.find(i);
            if (failed != shared.failedOn.end()) {
                error_ = failed->second;
                lock.unlock();
                stopWorkers();
                return false;
            }
            const auto found = shared.coded.find(i);
            bytes = std::move(found->second);
            shared.coded.erase(found);
        }
        if (progress_)
            progress_(float(i) / float(count));
        const bool cancelled = cancel_ && *cancel_;
        // A cancel is tested first, so this layer is not written any more. The returned value
        // separates the two cases: true for a cancel, false for a failed write.
        if (cancelled || !write(i, bytes)) {
            stopWorkers();
            return cancelled;
        }
        {
            std::lock_guard<std::mutex> lock(shared.mutex);
            // Makes room for a worker that waits at the limit.
            shared.written = i + 1;
        }
        shared.changed.notify_all();
    }
    // The workers find no further layer and return; destroying a thread that was not joined would
    // end the program.
    stopWorkers();
    return true;
}
