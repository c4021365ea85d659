/*
 * Serves slice-file writers from the slicer: one main job slices, and the jobs of a pool render
 * its layers. A save's inputs are captured first, then ensureSliced runs the slicing to its end,
 * or startSlicing returns early and finishSlicing closes the run. Between those two, runUnderWay_
 * sends questions about layers to the frontier and the running job; otherwise the main job's
 * finished result answers. Generation numbers of runs decide whether a result still counts for the
 * save that asked for it.
 */
#include "formats/SlicerJobLayerSource.h"

#include "formats/IslandPixelOverlay.h"
#include "formats/SlicerScreenshots.h"
#include "jobs/GuiThreadCall.h"
#include "slicer/LonelyIsland.h"
#include "slicer/SliceRunSettings.h"
#include "slicer/SliceScene.h"
#include "slicer/SlicerJob.h"
#include "slicer/SlicerJobPool.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace {
// Models and both support sets.
const int composeEverything = 7;
} // namespace

SlicerJobLayerSource::SlicerJobLayerSource(SlicerJob& main, SlicerJobPool& pool) : main_(main), pool_(pool) {}

int SlicerJobLayerSource::layerCount() const
{
    return runUnderWay_ ? frontier_.layerCount() : main_.result()->layerCount();
}

float SlicerJobLayerSource::layerTopHeight(int index) const
{
    return runUnderWay_ ? frontier_.layerTop(index) : main_.result()->layerIndexToHeight(index);
}

std::shared_ptr<const LayerWalkInputs> SlicerJobLayerSource::layerWalkInputs() const
{
    return runUnderWay_ ? main_.runWalkInputs() : main_.result()->walk;
}

// Reads the live settings and scene, so it must run on the GUI thread; setUpRun_ gets there
// through callOnGuiThread.
SlicerJobLayerSource::SliceInputs SlicerJobLayerSource::captureNow_()
{
    return SliceInputs{SliceRunSettings::capture(), SliceScene::capture()};
}

void SlicerJobLayerSource::captureSliceInputs()
{
    // A valid result is written as it stands, even when the plate is edited
    // before the save runs; only one without the wall figures, which a
    // writer may want, keeps the scene too. A capture of an earlier request
    // must not outlive this one.
    Capture capture;
    if (main_.sliceDataValid) {
        const std::shared_ptr<const SliceResult> result = main_.result();
        // Remembering the generation lets setUpRun_ accept this very result later, even if
        // sliceDataValid has been cleared by then.
        capture.validRun = result->runGeneration;
        if (!result->wallThicknessMeasured)
            capture.inputs = captureNow_();
    } else {
        capture.inputs = captureNow_();
    }
    // The capture is complete before the lock is taken, so a save thread in takeCaptured_ waits
    // for no more than a move.
    std::lock_guard<std::mutex> lock(capturedMutex_);
    captured_ = std::move(capture);
}

SlicerJobLayerSource::Capture SlicerJobLayerSource::takeCaptured_()
{
    std::lock_guard<std::mutex> lock(capturedMutex_);
    Capture capture = std::move(captured_);
    // A moved-from optional still counts as holding a value, so without this reset the next save
    // would find inputs that were already used.
    captured_ = Capture();
    return capture;
}

bool SlicerJobLayerSource::resultValid_() const
{
    // If run 7 was valid when the save was asked for, it stays acceptable after the flag drops, as
    // long as the result is still run 7; once run 8 replaces it, the flag alone decides.
    return main_.sliceDataValid || (savedRun_ && *savedRun_ == main_.result()->runGeneration);
}

// Returns true when a run is needed, with the main job set up for it, and false when the present
// result can be written as it is. Either way the capture is used up.
bool SlicerJobLayerSource::setUpRun_()
{
    Capture capture = takeCaptured_();
    savedRun_ = capture.validRun;
    std::optional<SliceInputs>& inputs = capture.inputs;
    // A result without the wall figures is sliced again for a writer that
    // wants them; one with them serves every writer.
    if (resultValid_() && !(wallThicknessWanted_ && !main_.result()->wallThicknessMeasured))
        return false;
    // The run reads only copies of the settings and the scene: those the
    // request captured, or for a save asked for from code, taken where they
    // live now.
    if (!inputs)
        callOnGuiThread([&inputs] { inputs = captureNow_(); });
    // The run's own outcome tells from here.
    sawValidBeforeOwn_ = savedRun_;
    // Cleared so that the old result cannot pass as this run's outcome; keepOwnRun_ brings the
    // earlier value back if the run yields nothing new.
    savedRun_.reset();
    runBeforeOwn_ = main_.result()->runGeneration;
    main_.setRunSettings(inputs->settings, inputs->scene);
    main_.cancelRequested = false;
    main_.measureWallThickness = wallThicknessWanted_;
    return true;
}

bool SlicerJobLayerSource::hasLayers_() const
{
    return resultValid_() && main_.result()->layerCount() > 0;
}

void SlicerJobLayerSource::keepOwnRun_()
{
    const int run = main_.result()->runGeneration;
    // If the generation was 7 and is now 8, the run delivered and 8 is kept as this save's result.
    // If it is still 7, the run produced no result, and what was accepted before it holds again.
    savedRun_ = run != runBeforeOwn_ ? std::optional<int>(run) : sawValidBeforeOwn_;
}

bool SlicerJobLayerSource::ensureSliced()
{
    if (setUpRun_()) {
        main_.exec();
        // The main job keeps this flag beyond the run, so it goes back to measuring for whoever
        // slices next.
        main_.measureWallThickness = true;
        keepOwnRun_();
    }
    return hasLayers_();
}

bool SlicerJobLayerSource::startSlicing()
{
    if (!setUpRun_())
        return hasLayers_();
    if (!main_.startRun(&frontier_)) {
        main_.measureWallThickness = true;
        return hasLayers_();
    }
    runUnderWay_ = true;
    // With layers listed, this returns while they are still being cut. An empty list gives a
    // writer nothing to wait for, so the run is closed at once and its result decides.
    return frontier_.layerCount() > 0 || finishSlicing();
}

bool SlicerJobLayerSource::waitForLayer(int index)
{
    return !runUnderWay_ || frontier_.waitFor(index) != nullptr;
}

bool SlicerJobLayerSource::finishSlicing()
{
    // A second call, or one without a started run, skips this block and just reports on the
    // result.
    if (runUnderWay_) {
        main_.finishRun();
        main_.measureWallThickness = true;
        keepOwnRun_();
        // Changed only after finishRun, and before the frontier is emptied, so that layer queries
        // go back to the finished result and not to a cleared frontier.
        runUnderWay_ = false;
        frontier_.reset();
    }
    return hasLayers_();
}

bool SlicerJobLayerSource::takeRunCut_(SlicerJob& job, int index)
{
    if (!runUnderWay_)
        return true;
    // Blocks the rendering thread until this layer is cut; null means the run ended without it,
    // and the render call then fails.
    std::shared_ptr<const LayerCut> cut = frontier_.waitFor(index);
    if (!cut)
        return false;
    job.adoptLayerCut(index, std::move(cut));
    return true;
}

int SlicerJobLayerSource::beginRender(int count, const std::vector<int>& flips)
{
    // The workers must exist before the flips are handed out below. The pool's actual size is
    // returned, and callers should number workers by it rather than by count.
    pool_.init(count, main_);
    main_.setImageFlips(flips);
    for (SlicerJob* worker : pool_.workers)
        worker->setImageFlips(flips);
    return int(pool_.workers.size());
}

SlicerJob* SlicerJobLayerSource::worker_(int worker) const
{
    // An invalid number gives null, which each caller turns into its own empty answer: no samples,
    // no error text or no box.
    if (worker < 0 || size_t(worker) >= pool_.workers.size())
        return nullptr;
    return pool_.workers[size_t(worker)];
}

const uint16_t* SlicerJobLayerSource::renderLayer(int worker, int index, int width, int height)
{
    SlicerJob* job = worker_(worker);
    short* samples = nullptr;
    // Null stands for no correction; otherwise this points into the member, which must not change
    // while workers render.
    const QMatrix4x4* correction = correction_ ? &*correction_ : nullptr;
    if (!job || !takeRunCut_(*job, index)
        || job->getLayerImage(index, &samples, width, height, composeEverything, true, correction) != 0)
        return nullptr;
    // Reads the signed samples as unsigned; values from 0 to 255 are the same in both types.
    return reinterpret_cast<const uint16_t*>(samples);
}

const LayerRunImage* SlicerJobLayerSource::renderLayerRuns(int worker, int index, int width, int height)
{
    SlicerJob* job = worker_(worker);
    const QMatrix4x4* correction = correction_ ? &*correction_ : nullptr;
    if (!job || !takeRunCut_(*job, index))
        return nullptr;
    return job->getLayerRunImage(index, width, height, composeEverything, correction);
}

QString SlicerJobLayerSource::renderError(int worker) const
{
    const SlicerJob* job = worker_(worker);
    return job ? job->errorText : QString();
}

std::optional<QRect> SlicerJobLayerSource::litBox(int worker) const
{
    const SlicerJob* job = worker_(worker);
    return job ? std::optional<QRect>(job->raster().touchedBox()) : std::nullopt;
}

void SlicerJobLayerSource::endRenderOn(int worker)
{
    // Eight workers' buffers freed one after the other held up the end of
    // the save.
    if (SlicerJob* job = worker_(worker))
        job->releaseImageBuffers();
}

void SlicerJobLayerSource::endRender()
{
    pool_.clear();
    // Flips and correction end with the save, so the next one has to set its correction again
    // before beginRender.
    main_.setImageFlips({});
    correction_.reset();
}

void SlicerJobLayerSource::setDisplayCorrection(const QMatrix4x4* correction)
{
    if (correction)
        correction_ = *correction;
    else
        correction_.reset();
}

void SlicerJobLayerSource::mapCorrected(std::vector<QVector2D>& points) const
{
    if (!correction_)
        return;
    std::vector<QVector2D> mapped;
    // Maps into a separate vector and swaps it in afterwards, so the input is not overwritten
    // while it is being read.
    main_.mapPntsToPixels(points, &*correction_, mapped);
    points.swap(mapped);
}

namespace {
// Copies the points, so the outlines do not depend on the layer staying in the job. Null contours
// are skipped, and out may therefore be shorter than the input.
void copyOutlines(const std::vector<SliceContour*>& contours, std::vector<std::vector<QVector2D>>& out)
{
    out.clear();
    out.reserve(contours.size());
    for (const SliceContour* contour : contours)
        if (contour)
            out.push_back(contour->points);
}
} // namespace

bool SlicerJobLayerSource::layerSections(int index, LayerSections& out)
{
    // Emptied before the lookup, so a false return never leaves an earlier layer's outlines
    // behind.
    out = LayerSections();
    // Uses the main job itself and not a pool worker, so this needs no beginRender.
    const SliceLayer* layer = main_.getLayer(index);
    if (!layer)
        return false;
    copyOutlines(layer->modelContours, out.models);
    copyOutlines(layer->supportContours, out.supports);
    copyOutlines(layer->raftContours, out.rafts);
    return true;
}

QImage SlicerJobLayerSource::scenePicture() const
{
    return main_.result()->scenePicture;
}

QList<QImage> SlicerJobLayerSource::scenePictures(const QString& views)
{
    SlicerScreenshots screenshots;
    screenshots.job = &main_;
    screenshots.capture(views);
    return screenshots.pictures;
}

double SlicerJobLayerSource::resinVolume() const
{
    return main_.result()->resinVolume;
}

std::vector<SliceLayerSource::IslandPixel> SlicerJobLayerSource::islandPixels(int layer) const
{
    // Writers run on the job thread: only an island tool the interface made
    // can hold edits, and none is made here.
    LonelyIsland* island = LonelyIsland::existingInstance();
    // Without an island tool there are no recorded pixels, and the list is empty.
    return island ? IslandPixelOverlay::recordedPixels(*island, layer) : std::vector<IslandPixel>();
}
