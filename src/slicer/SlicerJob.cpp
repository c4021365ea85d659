/*
 * Cuts layers on demand, composes them into images and publishes each run's outcome as a
 * SliceResult that is replaced as a whole. An image request by index goes through getLayer(),
 * where the store calls cutLayerInto_() if the record needs cutting, and then through compose_(),
 * which fills the raster and notes what the image was made from so that a later request can reuse
 * it. The layer lock is held while an image is composed; correctionMutex_ and sliceResultMutex_
 * each guard one value that is copied out.
 */
#include "slicer/SlicerJob.h"

#include "core/ScreenPicking.h"
#include "slicer/LayerCut.h"
#include "slicer/LayerPattern.h"
#include "slicer/SlicerElement.h"
#include "slicer/SlicerJobPool.h"

#include <QMutexLocker>

#include <algorithm>
#include <exception>
#include <cmath>

SlicerJob::SlicerJob(SlicerJobPool* pool, int workerIndex, SlicerJob* mainJob)
    : pool_(pool),
      workerIndex_(workerIndex),
      mainJob_(mainJob),
      raster_(pool, *this)
{
    name = "slicerJob";
}

SlicerJob::~SlicerJob() = default;

void SlicerJob::setPlatform(float width, float depth)
{
    raster_.setPlatform(width, depth);
}

void SlicerJob::releaseImageBuffers()
{
    raster_.releaseBuffers();
    cacheLayer_ = nullptr;
}

void SlicerJob::setImageFlips(const std::vector<int>& flips)
{
    // The render thread composes the preview's layers on this job under the
    // layer lock while a writer sets the flips of its format.
    QMutexLocker lock(&layers_.mutex());
    raster_.setImageFlips(flips);
}

std::vector<SliceLayer*> SlicerJob::buildLayers_(float height, float top) const
{
    std::vector<SliceLayer*> layers;
    // Written as !(top > 0) so that a NaN top gives an empty list too.
    if (height <= 0.0f || !(top > 0.0f))
        return layers;
    // The small subtraction absorbs float rounding: 0.3 over 0.1 comes out slightly above 3 and
    // would round up to 4 layers, but now gives 3. They are cut at mid-height, at 0.05, 0.15 and
    // 0.25, with tops at 0.1, 0.2 and 0.3.
    const int count = int(std::ceil(double(top) / double(height) - 1e-6));
    for (int i = 0; i < count; ++i) {
        const float cut = float((i + 0.5) * double(height));
        // The cut decides, not the top: with a machine height of 0.27 the layer cut at 0.25 stays
        // although its top is 0.3.
        if (cut >= machineHeight_)
            break;
        auto* layer = new SliceLayer;
        layer->cutHeight = cut;
        layer->topHeight = float((i + 1) * double(height));
        layers.push_back(layer);
    }
    return layers;
}

void SlicerJob::prepareLayers(float height, float top)
{
    // Held to the end, so nobody under the same lock meets new layers with the old run counter.
    // replace() locks it again, which the recursive mutex allows.
    QMutexLocker lock(&layers_.mutex());
    layers_.replace(buildLayers_(height, top));
    cacheLayer_ = nullptr;
    layerHeight = height;
    resinVolume_ = 0.0;
    if (pool_) {
        const SliceLayerStore::Records& layers = layers_.records();
        pool_->layerStats.assign(layers.size(), LayerStats());
        for (size_t i = 0; i < layers.size(); ++i)
            pool_->layerStats[i].height = layers[i]->cutHeight;
    }
    // A new number makes images composed in an earlier run fail the cache test.
    ++runCounter_;
    raster_.markBuffersStale();
    sliceDataValid = true;
    // Plain layers have no figures that a run could have left out.
    wallThicknessMeasured_ = true;
    // Comes last, as it copies the run number and the wall-thickness flag set above.
    publishResult_();
}

void SlicerJob::cutLayerInto_(SliceLayer* layer, int index)
{
    // A layer is cut afresh: drop what an earlier cut left in it.
    layer->releaseModelContours();
    // The store frees only the model contours of a layer it moves away from, so those of supports
    // and rafts can still be here on a second visit.
    layer->releaseSupportAndRaftContours();
    if (layer->cut) {
        // The slicing pass kept what it cut: the same contours, in the same order.
        const QHash<int, int>& parts = layer->modelIds;
        // The filter decides which parts come back. An empty id set lets all of them pass;
        // otherwise the element's index in its input list leads to the model id, and an index
        // outside that list is refused. Supports and rafts share one part bit, so they are lit
        // together.
        layer->cut->restoreInto(*layer, [this, &parts](LayerCut::List list, int element) {
            if (parts.isEmpty())
                return true;
            const std::vector<SlicerElement>& inputs = list == LayerCut::models     ? pool_->models
                                                       : list == LayerCut::supports ? pool_->supports
                                                                                    : pool_->rafts;
            const int partBit = list == LayerCut::models ? bodyPartBit : supportPartBit;
            return element >= 0 && size_t(element) < inputs.size()
                   && parts.contains(inputs[size_t(element)].modelId | partBit);
        });
        return;
    }
    PathList contours;
    std::vector<int32_t> numbers;
    if (layer->modelIds.isEmpty()) {
        layerSlice(pool_->models, layer->cutHeight, index, contours, numbers, true);
        layerSlice(pool_->supports, layer->cutHeight, index, contours, numbers, true);
        layerSlice(pool_->rafts, layer->cutHeight, index, contours, numbers, true);
        return;
    }
    // A layer image of per-model profiles lights only its own parts.
    layerSlice(litElements_(pool_->models, layer->modelIds, bodyPartBit), layer->cutHeight, index, contours,
                numbers, true);
    layerSlice(litElements_(pool_->supports, layer->modelIds, supportPartBit), layer->cutHeight, index,
                contours, numbers, true);
    layerSlice(litElements_(pool_->rafts, layer->modelIds, supportPartBit), layer->cutHeight, index, contours,
                numbers, true);
}

std::vector<SlicerElement> SlicerJob::litElements_(const std::vector<SlicerElement>& elements,
                                                   const QHash<int, int>& parts, int partBit)
{
    // Unlit elements keep their place (contours name their element by index)
    // but have no mesh to cut.
    std::vector<SlicerElement> lit = elements;
    for (SlicerElement& e : lit)
        if (!parts.contains(e.modelId | partBit))
            e.mesh = nullptr;
    return lit;
}

SliceLayer* SlicerJob::getLayer(int index)
{
    if (!pool_)
        return nullptr;
    return layers_.get(index, [this](SliceLayer* layer, int at) { cutLayerInto_(layer, at); });
}

SliceLayer* SlicerJob::takeLayer(int index)
{
    // One lock over the cut and the hand-over: no other caller gets the
    // record between them.
    QMutexLocker lock(&layers_.mutex());
    SliceLayer* layer = getLayer(index);
    if (!layer)
        return nullptr;
    // A header copy takes the record's place, so the other layers keep their indices.
    layers_.handOver(index);
    // The composed image belonged to the record just handed over.
    if (cacheLayer_ == layer)
        cacheLayer_ = nullptr;
    return layer;
}

bool SlicerJob::composeCachedImage_(int index, int width, int height, int composeFlags, bool force,
                                    const QMatrix4x4* correction)
{
    if (!sliceDataValid && !force)
        return false;
    // The layer is fetched before the cache is judged, since the address of its record is part of
    // the key.
    SliceLayer* layer = getLayer(index);
    if (!layer)
        return false;
    raster_.setDrawFlags(composeFlags);
    // Matching keys alone do not prove that samples are there: compose_() notes them for
    // getLayerRunImage() too, which asks for no pixels, hence the test of pixelsCurrent(). With
    // force the image is composed anew in any case.
    return (!force && raster_.pixelsCurrent() && cacheLayer_ == layer && cacheWidth_ == width && cacheHeight_ == height
            && cacheRunCounter_ == runCounter_ && cachePattern_ == patternFor_(width, height)
            && composedWith_(correction))
           || compose_(layer, width, height, correction);
}

// On success *out points to the raster's own samples, which a later composition may overwrite; on
// failure it is left alone. The overload below copies the samples while it holds the lock.
int SlicerJob::getLayerImage(int index, short** out, int width, int height, int composeFlags, bool force,
                             const QMatrix4x4* correction)
{
    QMutexLocker lock(&layers_.mutex());
    if (!composeCachedImage_(index, width, height, composeFlags, force, correction))
        return -1;
    *out = reinterpret_cast<short*>(raster_.samples());
    return 0;
}

int SlicerJob::getLayerImage(int index, std::vector<int16_t>& out, int width, int height, int composeFlags,
                             bool force, const QMatrix4x4* correction)
{
    QMutexLocker lock(&layers_.mutex());
    if (!composeCachedImage_(index, width, height, composeFlags, force, correction))
        return -1;
    // The buffer may be longer than the picture, so width times height samples are copied. The
    // product is formed in size_t, where int could overflow.
    const LayerRaster::Image& image = raster_.image();
    out.assign(image.begin(),
               image.begin() + ptrdiff_t(size_t(raster_.imageWidth()) * size_t(raster_.imageHeight())));
    return 0;
}

const LayerRunImage* SlicerJob::getLayerRunImage(int index, int width, int height, int composeFlags,
                                                 const QMatrix4x4* correction)
{
    SliceLayer* layer = getLayer(index);
    if (!layer)
        return nullptr;
    QMutexLocker lock(&layers_.mutex());
    raster_.setDrawFlags(composeFlags);
    if (!compose_(layer, width, height, correction, false))
        return nullptr;
    return &raster_.runImage();
}

int SlicerJob::getLayerImageOf(SliceLayer* layer, short** out, int width, int height,
                               const QMatrix4x4* correction)
{
    QMutexLocker lock(&layers_.mutex());
    if (!compose_(layer, width, height, correction))
        return -1;
    // The record belongs to the caller, who frees it: its address may come
    // back as a later layer record, so the cache never names it.
    cacheLayer_ = nullptr;
    *out = reinterpret_cast<short*>(raster_.samples());
    return 0;
}

bool SlicerJob::compose_(SliceLayer* layer, int width, int height, const QMatrix4x4* correction, bool pixels)
{
    // A failure here (memory for a huge image) must not escape on a writer's
    // pool thread: the layer fails and the caller sees it.
    const std::shared_ptr<const LayerPattern> pattern = patternFor_(width, height);
    try {
        raster_.compose(layer, width, height, correction, pattern.get(), pixelComposition, pixels);
    } catch (const std::exception& e) {
        errorText = tr("Layer image failed: %1").arg(QString::fromLocal8Bit(e.what()));
        // Both the key and the raster's image are dropped, so a half-drawn picture is not reused
        // by the next request.
        cacheLayer_ = nullptr;
        raster_.forgetImage();
        return false;
    }
    cacheLayer_ = layer;
    cacheWidth_ = width;
    cacheHeight_ = height;
    cacheRunCounter_ = runCounter_;
    // Holding the pattern keeps its address from being reused, so the pointer comparison in
    // composeCachedImage_() cannot match a different pattern.
    cachePattern_ = pattern;
    cacheCorrection_ = correction ? std::optional<QMatrix4x4>(*correction) : std::nullopt;
    cacheCorrectionRect_ = correction_();
    return true;
}

bool SlicerJob::composedWith_(const QMatrix4x4* correction) const
{
    if (!correction)
        return !cacheCorrection_;
    // The rectangle counts as much as the matrix: mapPntsToPixels() scales and shifts by it, so
    // the same matrix with another rectangle gives other points.
    return cacheCorrection_ && *cacheCorrection_ == *correction && cacheCorrectionRect_ == correction_();
}

int SlicerJob::layerCount() const
{
    return layers_.count();
}

// Display correction: a display that draws a slightly distorted quadrilateral
// gets images pre-distorted by the inverse projective mapping.
bool SlicerJob::setDisplayCorrection(const QVector2D& leftTop, const QVector2D& rightTop,
                                     const QVector2D& rightBottom, const QVector2D& leftBottom, float x0,
                                     float x1, float y0, float y1, QMatrix4x4* out)
{
    QMatrix4x4 matrix;
    const bool ok = quadToUnitSquareMatrix(leftTop, rightTop, rightBottom, leftBottom, &matrix);
    if (out)
        *out = matrix;
    // A corner drawn inside the plate leaves the plate's edge beyond it
    // undrawable; one drawn outside adds nothing the plate could hold.
    setCorrectionRect_({x0,
                        x1,
                        y0,
                        y1,
                        x1 - x0,
                        y1 - y0,
                        std::max({x0, leftTop.x(), leftBottom.x()}),
                        std::min({x1, rightTop.x(), rightBottom.x()}),
                        std::max({y0, leftBottom.y(), rightBottom.y()}),
                        std::min({y1, leftTop.y(), rightTop.y()})});
    return ok;
}

void SlicerJob::clearDisplayCorrection()
{
    setCorrectionRect_(CorrectionRect());
}

void SlicerJob::setCorrectionRect_(const CorrectionRect& r)
{
    QMutexLocker lock(&correctionMutex_);
    correctionRect_ = r;
}

SlicerJob::CorrectionRect SlicerJob::correction_() const
{
    // Returning a copy lets a caller work with one consistent rectangle while another thread sets
    // a new one.
    QMutexLocker lock(&correctionMutex_);
    return correctionRect_;
}

void SlicerJob::mapPntsToPixels(const std::vector<QVector2D>& in, const QMatrix4x4* correction,
                                std::vector<QVector2D>& out) const
{
    const CorrectionRect r = correction_();
    const QMatrix4x4 m = correction ? *correction : QMatrix4x4();
    const float* c = m.constData(); // column-major
    out.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const float x = in[i].x(), y = in[i].y();
        // Dividing by w makes the mapping projective. Without a correction the matrix is the
        // identity and w is 1.
        const float w = c[3] * x + c[7] * y + c[15];
        const float u = (c[0] * x + c[4] * y + c[12]) / w;
        const float v = (c[1] * x + c[5] * y + c[13]) / w;
        // The result is in the rectangle's units, not in pixels, and v runs from the top down:
        // with width 100 from -50 and depth 60 from -30, u 0.25 and v 0.25 give (-25, 15).
        out[i] = QVector2D(u * r.width + r.x0, (1.0f - v) * r.depth + r.y0);
    }
}

LayerSectionCutter::Plate SlicerJob::drawablePlate_() const
{
    return drawablePlate_(correction_());
}

// Without a display correction the clip is the plate itself.
LayerSectionCutter::Plate SlicerJob::drawablePlate_(const CorrectionRect& r) const
{
    // Each side of the clip is the innermost of the plate's edge and the two corners there: with
    // the edge at -50 and left corners at -48 and -51, it starts at -48.
    if (r.width > 0.0f && r.depth > 0.0f)
        return Box2f::fromExtents(r.clipX0, r.clipX1, r.clipY0, r.clipY1);
    // The plate is centred on the origin, so 200 by 120 gives -100 to 100 and -60 to 60. Without a
    // platform size there is no plate to return.
    const float halfWidth = raster_.platformWidth() / 2, halfDepth = raster_.platformDepth() / 2;
    if (halfWidth <= 0.0f || halfDepth <= 0.0f)
        return std::nullopt;
    return Box2f::fromExtents(-halfWidth, halfWidth, -halfDepth, halfDepth);
}

bool SlicerJob::clipContourToPlatform(bool outer, const Path& path, PathList& out)
{
    return cutter_.clipContourToPlatform(drawablePlate_(), outer, path, out);
}

void SlicerJob::setScreenshot(const QImage& picture)
{
    replaceResult_([&picture](SliceResult& r) { r.scenePicture = picture; });
}

std::shared_ptr<const SliceResult> SlicerJob::result() const
{
    // The lock covers just the copy of the pointer. Later runs put a new value in its place, so a
    // reader can keep this one.
    QMutexLocker lock(&sliceResultMutex_);
    return result_;
}

void SlicerJob::replaceResult_(const std::function<void(SliceResult&)>& change)
{
    // Copy, change and exchange happen under one lock, so two writers cannot lose each other's
    // fields. result_ must already point to a value, and change runs with the lock held.
    QMutexLocker lock(&sliceResultMutex_);
    auto next = std::make_shared<SliceResult>(*result_);
    change(*next);
    result_ = std::move(next);
}

void SlicerJob::publishResult_()
{
    // Volume and walk are fetched before replaceResult_() takes its lock. Fields not set below,
    // such as scenePicture, carry over from the previous value.
    const double volume = resinVolume();
    // The walk a scene run went through; plain layers have none.
    const std::shared_ptr<const LayerWalkInputs> walk = runWalkInputs();
    replaceResult_([&](SliceResult& r) {
        r.runGeneration = runCounter_;
        r.layerTops = layerTops_();
        r.machineWidth = settings_.machineWidth;
        r.machineDepth = settings_.machineDepth;
        r.resolutionX = settings_.resolutionX;
        r.resolutionY = settings_.resolutionY;
        r.resinVolume = volume;
        r.wallThicknessMeasured = wallThicknessMeasured_;
        r.walk = walk;
        // The summary follows when the run is announced as done.
        r.hasSummary = false;
        r.summary = PrintSummary();
    });
}
