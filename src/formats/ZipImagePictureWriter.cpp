#include "formats/ZipImagePictureWriter.h"

#include "app/MultiProfileWalk.h"
#include "core/LayerMask.h"
#include "formats/IslandPixelOverlay.h"
#include "formats/SliceLayerSource.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

struct ZipImagePictureWriter::Slot
{
    Layer layer;
    bool active = false;
    bool saved = false;
    QFuture<void> task;
};

ZipImagePictureWriter::ZipImagePictureWriter(SliceLayerSource& source, const SliceSaveInputs& inputs,
                                             std::vector<int> flips, const bool* cancelFlag, Progress progress)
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

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

void ZipImagePictureWriter::setDisplayCorrection(const QMatrix4x4* correction)
{
    if (correction)
        correction_ = *correction;
    else
        correction_.reset();
}

void ZipImagePictureWriter::startLayer_(Slot& slot, int worker, const QString& folder, const FileName& fileName,
                                        const Encode& encode)
{
    slot.layer.rendered = false;
    slot.saved = false;
    slot.layer.area = LayerAreaInfo();
    const int index = slot.layer.walk.layerIndex;
    slot.layer.fileName = fileName(index);
    if (!renderPictures_) {
        slot.layer.rendered = slot.saved = true;
        slot.task = QFuture<void>();
        return;
    }
    slot.task = QtConcurrent::run(QThreadPool::globalInstance(), [this, &slot, worker, index, folder, encode] {
        const int w = in_.resolutionX, h = in_.resolutionY;
        const uint16_t* rendered = source_.renderLayer(worker, index, w, h);
        if (!rendered)
            return;
        slot.layer.rendered = true;
        // The rendered layer belongs to the worker: copy it only when the
        // mask or the island edits change it.
        const std::vector<SliceLayerSource::IslandPixel> islands = source_.islandPixels(index);
        std::vector<uint16_t> edited;
        const uint16_t* samples = rendered;
        if (hasMask_ || !islands.empty()) {
            edited.assign(rendered, rendered + size_t(w) * size_t(h));
            if (hasMask_)
                applyMaskToLayer(reinterpret_cast<short*>(edited.data()), mask_.constData(), w, h, flips_);
            IslandPixelOverlay::applyIslandPixels(islands, index, source_.layerCount(), edited.data(), w, h, flips_);
            samples = edited.data();
        }
        if (measureAreas_)
            slot.layer.area = computeLayerAreaInfo(samples, w, h);
        slot.saved = writeFile(QDir(folder).filePath(slot.layer.fileName), encode(samples, w, h));
    });
}

int ZipImagePictureWriter::run(const QString& folder, int workers, const FileName& fileName, const Encode& encode,
                               const Done& done)
{
    const int layerCount = source_.layerCount();
    hasMask_ = in_.profile.bImageMask
               && loadMaskImage(mask_, in_.profile.imageMaskFile, in_.resolutionX, in_.resolutionY,
                                in_.profile.maskGrayScaleUnit)
                      != nullptr;
    LayerParaContext walk = in_.layerWalk(source_);

    workers = std::max(1, std::min(workers, std::max(layerCount, 1)));
    if (renderPictures_) {
        source_.setDisplayCorrection(correction_ ? &*correction_ : nullptr);
        workers = source_.beginRender(workers, flips_);
    }
    if (workers <= 0) {
        source_.endRender();
        error_ = QCoreApplication::translate("ZipSlicerImage", "The layers could not be rendered.");
        return -2;
    }
    std::vector<Slot> ring(static_cast<size_t>(workers));
    bool failed = false;
    auto cancelled = [this] { return cancel_ && *cancel_; };
    auto startNext = [&](Slot& slot, int worker) {
        if (cancelled() || failed || !MultiProfileWalk::next(walk, -1) || walk.layerIndex >= layerCount)
            return false;
        slot.layer.walk = walk;
        startLayer_(slot, worker, folder, fileName, encode);
        return true;
    };
    for (int k = 0; k < workers; ++k)
        if (!(ring[size_t(k)].active = startNext(ring[size_t(k)], k)))
            break;
    for (int k = 0; ring[size_t(k)].active; k = (k + 1) % workers) {
        Slot& slot = ring[size_t(k)];
        if (progress_ && layerCount > 0)
            progress_(0.02f + 0.98f * float(slot.layer.walk.layerIndex) / float(layerCount));
        slot.task.waitForFinished();
        slot.active = false;
        if (slot.layer.rendered && !slot.saved) {
            error_ = QCoreApplication::translate("ZipSlicerImage", "The picture of layer %1 could not be written.")
                         .arg(slot.layer.walk.layerIndex + 1);
            failed = true;
        } else if (!cancelled() && !failed && !done(slot.layer)) {
            failed = true;
        }
        slot.active = startNext(slot, k);
    }
    for (Slot& slot : ring)
        slot.task.waitForFinished();
    if (renderPictures_)
        source_.endRender();
    return failed ? -2 : 0;
}
