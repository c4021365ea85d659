/*
 * Draws one sliced layer as a grey image for the layer view and answers its questions about layer
 * count, height and index. The view's signals reach this object once connectPreviewRequests() has
 * run. Both paint slots end in paintInto(), which takes the sizes from the job's result, has the
 * job compose the samples, writes them into the painter's own image and lays the island marks on
 * top.
 */
#include "slicer/SlicerLayerPreview.h"

#include "slicer/DisplayCorrection.h"
#include "slicer/LayerPreviewPort.h"
#include "slicer/LonelyIslandTools.h"
#include "slicer/SlicerJob.h"
#include "core/ViewStatePort.h"

#include <cmath>

namespace {

constexpr QRgb black = 0xff000000;

} // namespace

SlicerLayerPreview* SlicerLayerPreview::getInstance()
{
    static SlicerLayerPreview* instance = new SlicerLayerPreview(SlicerJob::getInstance(), LonelyIslandTools::getInstance());
    return instance;
}

SlicerLayerPreview::SlicerLayerPreview(SlicerJob* job, LonelyIslandTools* islandTools, QObject* parent)
    : QObject(parent), job_(job), islandTools_(islandTools)
{
}

void SlicerLayerPreview::connectPreviewRequests()
{
    ViewStatePort* view = ViewStatePort::instance();
    // A null receiver drops every connection of the signal, this object's own included, so a
    // repeated call does not leave each request answered twice.
    disconnect(view, &ViewStatePort::requestPaintPreview, nullptr, nullptr);
    disconnect(view, &ViewStatePort::requestPaintPreviewNr, nullptr, nullptr);
    disconnect(view, &ViewStatePort::requestPaintPreviewLayerCnt, nullptr, nullptr);
    disconnect(view, &ViewStatePort::requestPaintPreviewIndexHeight, nullptr, nullptr);
    disconnect(view, &ViewStatePort::requestPaintPreviewHeightIndex, nullptr, nullptr);
    // Answers come back through the reference arguments: these must run
    // before the emitter goes on.
    connect(view, &ViewStatePort::requestPaintPreview, this, &SlicerLayerPreview::paintPreviewImage,
            Qt::DirectConnection);
    // This request has no reference argument to fill, so the default connection type will do.
    connect(view, &ViewStatePort::requestPaintPreviewNr, this, &SlicerLayerPreview::paintPreviewImageNr);
    connect(view, &ViewStatePort::requestPaintPreviewLayerCnt, this, &SlicerLayerPreview::paintPreviewLayerCnt,
            Qt::DirectConnection);
    connect(view, &ViewStatePort::requestPaintPreviewIndexHeight, this,
            &SlicerLayerPreview::paintPreviewGetIndexHeight, Qt::DirectConnection);
    connect(view, &ViewStatePort::requestPaintPreviewHeightIndex, this,
            &SlicerLayerPreview::paintPreviewGetHeightIndex, Qt::DirectConnection);
}

void SlicerLayerPreview::paintPreviewImage(float height, int& layer)
{
    // The index is set before painting, so the caller gets it even when there is no painter.
    layer = job_->heightToLayerIndex(height);
    paintPreviewImageNr(layer);
}

void SlicerLayerPreview::paintPreviewImageNr(int layer)
{
    paintInto(LayerPreviewPort::current(), layer);
}

void SlicerLayerPreview::paintPreviewLayerCnt(int& count)
{
    count = job_->result()->layerCount();
}

void SlicerLayerPreview::paintPreviewGetIndexHeight(int index, float& height)
{
    height = job_->layerIndexToHeight(index);
}

void SlicerLayerPreview::paintPreviewGetHeightIndex(float height, int& layer)
{
    layer = job_->heightToLayerIndex(height);
}

bool SlicerLayerPreview::patternActive() const
{
    return job_->activeLayerPattern() != nullptr;
}

bool SlicerLayerPreview::loadLayerPattern(QString path)
{
    return job_->loadLayerPattern(path);
}

void SlicerLayerPreview::paintInto(LayerPreviewPort* painter, int layer)
{
    if (!painter)
        return;
    // Held for the whole paint, so that sizes and layer count come from one result.
    const std::shared_ptr<const SliceResult> s = job_->result();
    const int w = s->resolutionX, h = s->resolutionY;
    if (w <= 0 || h <= 0)
        return;
    // Height of a pixel over its width: 1000 x 1000 pixels on a 100 x 50 plate give 1000 * 50 /
    // (1000 * 100) = 0.5. A zero width falls back to square pixels.
    const double aspect = s->machineWidth > 0 ? double(w) * s->machineDepth / (double(h) * s->machineWidth) : 1.0;
    // The aspect is handed over as a float, so an exact comparison with the double could ask for a
    // new size at each paint.
    if (painter->layerImage.width() != w || painter->layerImage.height() != h
        || std::fabs(painter->pixelAspect - aspect) > 1e-6)
        painter->setLayerImageSize(w, h, float(aspect));
    QImage& image = painter->layerImage;
    if (layer < 0 || layer >= s->layerCount()) {
        image.fill(black);
        painter->repaintLayer();
        return;
    }
    // Stays null when the slice is stale or composing fails; the loop below then paints black.
    const int16_t* grey = nullptr;
    // The job serves the layer pattern in place of the layer while one is
    // set. A copy: the 3D view composes on the same job from its own thread.
    std::vector<int16_t> samples;
    // As the printer's screen will show it, as the 3D view and the island
    // search draw it, so that the island marks sit on their pixels.
    const std::optional<QMatrix4x4> correction =
        DisplayCorrection::install(DisplayCorrection::ofCurrentPrinter(), *job_);
    if (job_->sliceDataValid
        && job_->getLayerImage(layer, samples, w, h, SlicerJob::composeEverything, false,
                               correction ? &*correction : nullptr) == 0
        && samples.size() >= size_t(w) * size_t(h))
        grey = samples.data();
    // Rows are written by w and h, so an image of another size is left alone.
    if (image.width() == w && image.height() == h) {
        for (int y = 0; y < h; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < w; ++x) {
                // The low byte is the grey: 255 stays 255, 256 becomes 0.
                const int v = grey ? (grey[size_t(y) * size_t(w) + size_t(x)] & 0xff) : 0;
                line[x] = qRgb(v, v, v);
            }
        }
    }
    if (islandTools_)
        islandTools_->paintLayerIslands(image, layer);
    painter->repaintLayer();
}
