/*
 * Renders layers on pool threads and passes the finished pictures on in layer order. run() sets up
 * the mask, the walk and the renderer, then starts the workers; each takes a step of the shared
 * walk, renders and encodes it, and hands the result to the queue under its place. The calling
 * thread empties the queue by place and reports to the caller. The shared settings are written
 * before the workers start and read by them without a lock, so they must not change during a run.
 */
#include "formats/ZipImagePictureWriter.h"

#include "core/DiskSpace.h"
#include "core/HugePages.h"

#include "slicer/MultiProfileWalk.h"
#include "core/LayerMask.h"
#include "formats/IslandPixelOverlay.h"
#include "formats/OrderedWorkQueue.h"
#include "formats/SliceLayerSource.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

ZipImagePictureWriter::ZipImagePictureWriter(SliceLayerSource& source, const SliceSaveInputs& inputs,
                                             std::vector<int> flips, const std::atomic<bool>* cancelFlag,
                                             Progress progress)
    : source_(source), in_(inputs), flips_(std::move(flips)), cancel_(cancelFlag), progress_(std::move(progress))
{
}

QByteArray ZipImagePictureWriter::pngFile(const QImage& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG"))
        return QByteArray();
    return bytes;
}

namespace {

// The flush belongs to the test: QFile buffers its writes, so a full disk may show up just there,
// and the destructor could not report it.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush())
        return true;
    DiskSpace::noteFailedWrite(path);
    return false;
}

} // namespace

void ZipImagePictureWriter::setDisplayCorrection(const QMatrix4x4* correction)
{
    // Copied, so the caller's matrix may go away before run() uses it.
    if (correction)
        correction_ = *correction;
    else
        correction_.reset();
}

bool ZipImagePictureWriter::takeNext_(Queue& queue, Layer& layer, int& place)
{
    // The walk is over for everyone once one worker has seen its end.
    return queue.take(place, [&](int) {
        // Cancel and the end of slicing are tested first, so the walk does not advance for a layer
        // nobody will make.
        if ((cancel_ && *cancel_) || slicingEnded_ || !MultiProfileWalk::next(walk_, -1)
            || walk_.layerIndex >= layerCount_)
            return false;
        // The worker reuses one object for its layers and has moved the last one out; the reset
        // keeps old areas, pictures and flags from reaching the next layer.
        layer = Layer();
        layer.walk = walk_;
        return true;
    });
}

// One worker: takes the next layer of the walk until there is none, so a
// worker never waits for a slower one while layers are left.
void ZipImagePictureWriter::work_(Queue& queue, int worker, const QString& folder, const FileName& fileName,
                                  const Encode& encode)
{
    HugePages::adviseThreadHeap();
    Finished done;
    int place = 0;
    while (takeNext_(queue, done.layer, place)) {
        done.layer.fileName = fileName(done.layer.walk.layerIndex);
        if (!source_.waitForLayer(done.layer.walk.layerIndex)) {
            // The slicing stopped short of this layer: no layer after it
            // is taken, and the caller learns why from the source.
            slicingEnded_ = true;
            // With `rendered` false, run() does not take this for a failed write. The place is
            // still finished below, since the reader goes through the places in order and would
            // miss it.
            done.layer.rendered = false;
            done.saved = false;
        } else if (renderPictures_) {
            done.saved = writeLayer_(done.layer, worker, folder, encode);
        } else {
            done.layer.rendered = true;
            done.saved = true;
        }
        queue.finish(place, std::move(done));
    }
    if (renderPictures_)
        source_.endRenderOn(worker);
    queue.leave();
}

bool ZipImagePictureWriter::writeLayer_(Layer& layer, int worker, const QString& folder, const Encode& encode)
{
    const int index = layer.walk.layerIndex;
    const int w = in_.resolutionX, h = in_.resolutionY;
    const std::vector<SliceLayerSource::IslandPixel> islands = source_.islandPixels(index);
    // The shortcut through runs has no sample buffer, so anything that edits or measures samples
    // rules it out.
    if (encodeRuns_ && source_.rendersRuns() && !hasMask_ && islands.empty() && !measureAreas_) {
        const LayerRunImage* runs = source_.renderLayerRuns(worker, index, w, h);
        if (!runs)
            return false;
        // Set before the picture is kept: run() treats a rendered but unsaved layer as an error,
        // whereas one that was not rendered goes on to the caller without a picture.
        layer.rendered = true;
        return keepPicture_(layer, folder, encodeRuns_(worker, *runs));
    }
    const uint16_t* rendered = source_.renderLayer(worker, index, w, h);
    if (!rendered)
        return false;
    layer.rendered = true;
    // The rendered layer belongs to the worker: copy it only when the mask
    // or the island edits change it.
    std::vector<uint16_t> edited;
    const uint16_t* samples = rendered;
    QRect lit = source_.litBox(worker).value_or(QRect(0, 0, w, h));
    if (hasMask_ || !islands.empty()) {
        // Mask and island edits may change samples outside the box the renderer reported, so the
        // encoder is told to look at the whole layer.
        lit = QRect(0, 0, w, h);
        edited.assign(rendered, rendered + size_t(w) * size_t(h));
        if (hasMask_)
            applyMaskToLayer(reinterpret_cast<short*>(edited.data()), mask_.constData(), w, h, flips_);
        IslandPixelOverlay::applyIslandPixels(islands, index, source_.layerCount(), edited.data(), w, h, flips_);
        samples = edited.data();
    }
    // Measured after the edits, so the areas match the picture that is saved.
    if (measureAreas_)
        layer.area = computeLayerAreaInfo(samples, w, h);
    return keepPicture_(layer, folder, encode(worker, samples, w, h, lit));
}

// An empty picture means the encoder failed. Without an archive level the bytes go into the
// folder; with one, even 0, they stay in the layer and no file is written.
bool ZipImagePictureWriter::keepPicture_(Layer& layer, const QString& folder, const QByteArray& picture) const
{
    if (picture.isEmpty())
        return false;
    if (!archiveLevel_)
        return writeFile(QDir(folder).filePath(layer.fileName), picture);
    layer.picture = ZipArchiveStream::pack(picture, *archiveLevel_);
    return layer.picture.error.isEmpty();
}

int ZipImagePictureWriter::run(const QString& folder, int workers, const FileName& fileName, const Encode& encode,
                               const Done& done)
{
    const int layerCount = source_.layerCount();
    hasMask_ = in_.profile.bImageMask
               && loadMaskImage(mask_, in_.profile.imageMaskFile, in_.resolutionX, in_.resolutionY,
                                in_.profile.maskGrayScaleUnit)
                      != nullptr;
    walk_ = in_.layerWalk(source_);
    layerCount_ = layerCount;
    slicingEnded_ = false;

    // No more workers than layers, and at least one: 8 asked for 3 layers gives 3, and an empty
    // source still gets 1.
    workers = std::max(1, std::min(workers, std::max(layerCount, 1)));
    if (renderPictures_) {
        source_.setDisplayCorrection(correction_ ? &*correction_ : nullptr);
        // The source may grant a different number of workers, so the queue and the tasks are sized
        // from its answer.
        workers = source_.beginRender(workers, flips_);
    }
    if (workers <= 0) {
        source_.endRender();
        error_ = QCoreApplication::translate("ZipSlicerImage", "The layers could not be rendered.");
        return -2;
    }
    // Four workers may run 64 places ahead.
    Queue queue(layersAheadPerWorker * workers, workers);
    std::vector<QFuture<void>> tasks;
    // The tasks refer to locals of this function, so each one must have ended before run()
    // returns; `k` is copied because it changes with the loop.
    for (int k = 0; k < workers; ++k)
        tasks.push_back(QtConcurrent::run(QThreadPool::globalInstance(),
                                          [&, k] { work_(queue, k, folder, fileName, encode); }));
    bool failed = false;
    Finished layer;
    for (int place = 0; !failed && queue.next(place, layer); ++place) {
        // The first 2 percent are left out of the layer range: layer index 50 of 100 reports 0.51.
        if (progress_ && layerCount > 0)
            progress_(0.02f + 0.98f * float(layer.layer.walk.layerIndex) / float(layerCount));
        if (layer.layer.rendered && !layer.saved) {
            error_ = QCoreApplication::translate("ZipSlicerImage", "The picture of layer %1 could not be written.")
                         .arg(layer.layer.walk.layerIndex + 1);
            failed = true;
        } else if (!(cancel_ && *cancel_) && !slicingEnded_ && !done(layer.layer)) {
            failed = true;
        }
    }
    // Comes before the wait: after a failure this thread takes no more results, and workers held
    // back by the limit on places ahead would not get on.
    queue.stop();
    for (QFuture<void>& task : tasks)
        task.waitForFinished();
    if (renderPictures_)
        source_.endRender();
    return failed ? -2 : 0;
}
