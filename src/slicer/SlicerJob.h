#pragma once

#include "jobs/Job.h"
#include "slicer/LayerRaster.h"
#include "slicer/LayerSectionCutter.h"
#include "slicer/PlateMapping.h"
#include "slicer/SliceLayer.h"
#include "slicer/SliceLayerStore.h"
#include "slicer/SliceResult.h"
#include "slicer/SliceRunSettings.h"
#include "slicer/SliceScene.h"

#include <QImage>
#include <QMatrix4x4>
#include <QMutex>
#include <QRecursiveMutex>
#include <QRect>
#include <QSet>
#include <QStringList>
#include <QVector2D>
#include <QVector3D>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class LayerCut;
class LayerPattern;
class Model;
class SlicerJobCutFrontier;
class SlicerJobPool;
struct LayerParaContext;
struct SlicerElement;

// Cuts the elements of a slicing run into layers with its cutter, keeps them
// in its layer store and has each layer's grey image composed by its raster.
// The main job (worker index -1) owns the layer list; pool workers are
// further SlicerJob objects with their own cutter and raster that share the
// main job's pool and add their resin volume to it.
class SlicerJob : public Job, public PlateMapping
{
    Q_OBJECT
public:
    using Path = std::vector<QVector2D>;
    using PathList = std::vector<Path>;

    SlicerJob(SlicerJobPool* pool, int workerIndex = -1, SlicerJob* mainJob = nullptr);
    ~SlicerJob() override;

    // --- scene entry ---------------------------------------------------------
    // The process's main job over the process's pool; made on first use on
    // the GUI thread, which it then listens to for invalidations.
    static SlicerJob* getInstance();
    // That job when it was made already; null otherwise. Makes nothing.
    static SlicerJob* existingInstance();
    // GUI thread, before the job is queued: the settings and the scene the
    // next run reads. From then on runs take their inputs from a scene.
    void setRunSettings(const SliceRunSettings& settings,
                        std::shared_ptr<SliceScene> scene = SliceScene::capture());
    // Job thread: gathers every model, support and raft of the captured scene
    // into the pool's element lists and bins their meshes; false without models.
    bool prepare();
    // Texts of the last run the user should see (per-model profile fallbacks).
    QStringList runWarnings;
    // Models found overlapping another model in some layer of the last run.
    QSet<int> collidedModelIds() const;

    // --- completion ----------------------------------------------------------
    // Volume (mL), weight (g) and price of a resin volume in mm³.
    struct VolumeSummary
    {
        double volumeMl = 0.0;
        double weightG = 0.0;
        float price = 0.0f;
        QString currency;
    };
    static VolumeSummary volumeSummary(double volume, double density, double unitPrice, bool perVolume,
                                       const QString& unit);
    // GUI thread, after a successful run: the result's print summary, shown
    // in the preview when there is one.
    void fillPreviewSummary();
    // The print summary of the last run, from the printer's values now.
    PrintSummary runSummary() const;

    // --- result --------------------------------------------------------------
    // The last finished run, never null (empty before the first); any thread.
    std::shared_ptr<const SliceResult> result() const;

    // --- run set-up (values copied, so workers never read live settings) ---
    void setPlatform(float width, float depth);
    // Uniform layers of thickness `layerHeight` up to `top`: cut heights in
    // the middle of each layer.
    void prepareLayers(float layerHeight, float top);
    void setImageFlips(const std::vector<int>& flips);

    // --- run -----------------------------------------------------------------
    // One slicing run over the pool's inputs: builds the layer list, measures
    // every layer on the pool workers and keeps the previous result when it
    // is cancelled or fails.
    void exec() override;
    // The same run in two steps, for a writer that renders layers while
    // later ones are still being cut: startRun builds the layer list and
    // sets the cut going on threads of its own, handing every layer cut to
    // `frontier`; false when there is nothing to run (the result stays).
    // finishRun waits for the cut and keeps its result, or the previous
    // one; call it once nothing renders the run's layers any more.
    bool startRun(SlicerJobCutFrontier* frontier);
    void finishRun();
    // The walk the run went through; null for plain layers.
    std::shared_ptr<const LayerWalkInputs> runWalkInputs() const { return sceneRun_ ? walkInputs_ : nullptr; }
    // A render worker made while the run is cut renders a layer with the
    // cut the frontier handed over.
    void adoptLayerCut(int index, std::shared_ptr<const LayerCut> cut);
    void syncWorkerFromMain(SlicerJob& worker) const;
    // The same for a worker that only reads the layer headers: it reads
    // `headers`, made once for all the workers of a run.
    void syncWorkerFromMain(SlicerJob& worker, SliceLayerStore::SharedHeaders headers) const;
    // A render worker done with its layers gives back its image and run
    // buffers on its own thread; the next composition makes them again.
    void releaseImageBuffers();
    // Settings copied at the start of a run, so the run never reads values
    // the interface is editing.
    void setRunParameters(float layerHeight, float machineHeight, int resolutionX, int resolutionY);
    int workerIndex() const { return workerIndex_; }
    bool collided = false;
    // The maximum worker count the run may use; 0 follows free memory.
    int workerLimit = 0;
    // Whether a run measures the wall thickness of every layer, which only
    // some slice files carry; false spares the run the thickness grid.
    bool measureWallThickness = true;

    // --- layer store --------------------------------------------------------
    // The compose flags of an image with the models and both support sets.
    static constexpr int composeEverything = 7;
    SliceLayer* getLayer(int index);
    SliceLayer* takeLayer(int index);
    // `correction` (or none) is the display correction of the printer; it is
    // not part of the image cache key, so callers that change it set force.
    // The pointer is into the job's own buffer, which the next composition
    // overwrites: for a caller that alone composes on this job (a writer's
    // pool worker).
    int getLayerImage(int index, short** out, int width, int height, int composeFlags, bool force,
                      const QMatrix4x4* correction = nullptr);
    // The same image copied out while the job is locked, for callers that
    // share the job (the preview, the 3D view's render thread): 0, or -1.
    int getLayerImage(int index, std::vector<int16_t>& out, int width, int height, int composeFlags, bool force,
                      const QMatrix4x4* correction = nullptr);
    // 0, or -1 when the image could not be composed (errorText says why).
    int getLayerImageOf(SliceLayer* layer, short** out, int width, int height,
                        const QMatrix4x4* correction = nullptr);
    // The image getLayerImage (refresh on) gives, as runs of one grey, for
    // writers that code runs: composed without writing its pixels where the
    // layer allows. Valid until the job composes again; null when it could
    // not be composed (errorText says why).
    const LayerRunImage* getLayerRunImage(int index, int width, int height, int composeFlags,
                                          const QMatrix4x4* correction = nullptr);
    // Any thread: the heights of the finished result.
    int heightToLayerIndex(float z) const { return result()->heightToLayerIndex(z); }
    float layerIndexToHeight(int index) const { return result()->layerIndexToHeight(index); }
    // The layer list's size; a run swaps it under the layer lock.
    int layerCount() const;
    // Held while a layer's contours are read (getLayer hands out the record);
    // the layer queries above may be asked while it is held.
    QRecursiveMutex& layerMutex() { return layers_.mutex(); }

    // --- layer pattern -------------------------------------------------------
    // Replaces every layer image of the current run, for the preview and for
    // the writers, with the file's pattern at the run's resolution; false,
    // and no pattern, for an unknown suffix or an unreadable file.
    [[nodiscard]] bool loadLayerPattern(const QString& path);
    // The user's chosen pattern file: loaded as the layer pattern and shown
    // in the layer preview, or an error naming the file.
    void loadPatternFile(const QString& path);
    // The main job's pattern while it holds for the current run, else none.
    std::shared_ptr<const LayerPattern> activeLayerPattern() const;

    // --- display correction --------------------------------------------------
    // The projective matrix taking the corrected plate corners (left top,
    // right top, right bottom, left bottom) onto the unit square. Degenerate
    // corners leave the identity and give false. The plate rectangle
    // x0..x1, y0..y1 is kept either way.
    bool setDisplayCorrection(const QVector2D& leftTop, const QVector2D& rightTop, const QVector2D& rightBottom,
                              const QVector2D& leftBottom, float x0, float x1, float y0, float y1, QMatrix4x4* out);
    // The plate as it is again: layers clip to the plate, not to the
    // corners of a correction that was on before (or of another printer).
    void clearDisplayCorrection();
    // Plate points (mm) through the correction onto the plate rectangle of
    // the main job, y growing against the matrix's v.
    void mapPntsToPixels(const std::vector<QVector2D>& in, const QMatrix4x4* correction,
                         std::vector<QVector2D>& out) const override;
    // The part of a plate contour the corrected display can draw: the plate
    // with each side moved in to the innermost corrected corner on it. A
    // contour inside is copied and false returned; otherwise out gets the
    // closed pieces (holes stay clockwise) and true is returned.
    bool clipContourToPlatform(bool outer, const Path& path, PathList& out) override;

    // --- layer cut -----------------------------------------------------------
    // Cuts one input list at height z into the layer's contours, kept with
    // the layer (the image pass, or the slicing pass's kept cut) and added
    // to outContours; the statistics pass also adds the resin volume and
    // the layer's figures. `owners`, when given, gets the element index of
    // every contour added.
    bool layerSlice(const std::vector<SlicerElement>& inputs, float z, int layerIndex,
                    PathList& outContours, std::vector<int32_t>& outNumbers, bool imageFlag,
                    std::vector<int>* owners = nullptr);
    // The steps and record helpers of the cut, as the cutter has them.
    static void compensateContour(const Path& contour, bool isOuter, PathList& outContours, float value)
    {
        LayerSectionCutter::compensateContour(contour, isOuter, outContours, value);
    }
    static void sectionTriangle(const QVector3D& a, const QVector3D& b, const QVector3D& c, float h, Path& out)
    {
        LayerSectionCutter::sectionTriangle(a, b, c, h, out);
    }
    static void sectionEdge(const QVector3D& lower, const QVector3D& upper, float h, Path& out)
    {
        LayerSectionCutter::sectionEdge(lower, upper, h, out);
    }
    static void scalePointsAbout(QVector3D* points, int count, const QVector3D& centre, float sx, float sy)
    {
        LayerSectionCutter::scalePointsAbout(points, count, centre, sx, sy);
    }
    static void setLayerData(SliceLayer& layer, const PathList& supports, const PathList& secondSet,
                             const std::vector<int32_t>& values, const std::vector<int32_t>& extra)
    {
        LayerSectionCutter::setLayerData(layer, supports, secondSet, values, extra);
    }
    static void groupContoursForExport(const std::vector<SliceContour*>& contours,
                                       std::vector<std::vector<const SliceContour*>>& groups)
    {
        LayerSectionCutter::groupContoursForExport(contours, groups);
    }
    static bool clipSegmentToRect(double xmin, double xmax, double ymin, double ymax, const QVector2D& p,
                                  const QVector2D& q, QVector2D* outA, QVector2D* outB)
    {
        return LayerSectionCutter::clipSegmentToRect(xmin, xmax, ymin, ymax, p, q, outA, outB);
    }

    // The composition of this job's layer images; the job sets it up for
    // its run (plate, flips, what is drawn) before it composes.
    LayerRaster& raster() { return raster_; }
    const LayerRaster& raster() const { return raster_; }

    double resinVolume() const;

    bool volumeWhenSlicing = true;
    // Composes every layer in pixels, as layers with blurred edges are; the
    // composition in runs gives the same images.
    bool pixelComposition = false;
    float layerHeight = 0.05f;
    // The printer's fill density (percent) the last hollowing ran with.
    float infillDensity = 0.0f;
    // Written by the run on the job thread, read by the view's passes.
    std::atomic<bool> sliceDataValid{false};
    // Raised on the GUI thread by every change that makes a slice stale
    // (an edit of the plate, another printer, a print setting); a captured
    // scene keeps the count it was taken at.
    quint64 plateChanges() const { return plateChanges_.load(); }

    // --- scene screenshot ----------------------------------------------------
    // Raised by a writer's job thread to ask the 3D view for a capture of the
    // scene; the render pass stores the picture in the result (its scene
    // picture), then lowers the flag.
    std::atomic<bool> screenshotRequested{false};
    void setScreenshot(const QImage& picture);

public slots:
    // --- completion and invalidation (GUI thread) ---------------------------
    void slicerDone_Slot(Job* job);
    void setSlicerDatInvalid();
    void supportModeSwitch_Slot(bool enable);
    void uiMode_Slot();
    void changedMachineSlot();
    // A print setting of the current printer was edited.
    void changedPrintSettingsSlot();
    void doOperation_Slot(int op);

private:
    // The main job's slice stands for the plate only while nothing changed
    // since the capture its layers came from; other jobs' runs always do.
    bool stillCurrent_(quint64 capturedAt) const;
    // Sets sliceDataValid to `valid` unless the plate changed since
    // `capturedAt`, also when the change races with this call.
    void settleValidity_(bool valid, quint64 capturedAt);
    void notePlateChange_() { ++plateChanges_; }
    float layerThickness_(int layerIndex) const;
    // The rectangle contours are clipped to: the plate, or the clip of the
    // display correction this job holds; none when no plate is known.
    LayerSectionCutter::Plate drawablePlate_() const;
    // The cut's contours where the pass keeps them, its figures in the
    // layer's statistics and the run's volume.
    void keepSection_(LayerSectionCutter::Section& section, int layerIndex, bool imageFlag, PathList& outContours,
                      std::vector<int32_t>& outNumbers, std::vector<int>* owners);
    void addResinVolume_(double volume);
    void cutLayerInto_(SliceLayer* layer, int index);
    // Part keys of a layer's model-id set.
    static constexpr int bodyPartBit = 0x40000000;
    static constexpr int supportPartBit = 0x20000000;
    static std::vector<SlicerElement> litElements_(const std::vector<SlicerElement>& elements,
                                                   const QHash<int, int>& parts, int partBit);
    bool compose_(SliceLayer* layer, int width, int height, const QMatrix4x4* correction, bool pixels = true);
    // With the layer lock held: the layer's pixels in the raster, composed
    // again unless the cached ones serve.
    bool composeCachedImage_(int index, int width, int height, int composeFlags, bool force,
                             const QMatrix4x4* correction);

    // The active pattern when it has the image's size.
    std::shared_ptr<const LayerPattern> patternFor_(int width, int height) const;
    std::vector<SliceLayer*> buildLayers_(float height, float top) const;
    std::vector<SliceLayer*> walkLayers_() const;
    std::vector<float> layerTops_() const;
    float highestTop_() const;
    void launchLayerWorkers_();
    void awaitLayerWorkers_();
    struct RunUnderWay_;
    // From startRun to finishRun, on the thread that runs them.
    std::shared_ptr<RunUnderWay_> run_;
    // A render worker made while a run was cut: the layer pattern, valid
    // for the previous run only, is not drawn.
    bool madeDuringRun_ = false;
    // Measures one layer and keeps its contours for rendering (on the main
    // job's layer record once the run has succeeded); true stops the run.
    bool measureLayer_(int workerIndex, int layerIndex);
    // A pool worker done with its layers gives back its cut's scratch and its
    // hold on the run's layer headers.
    void releaseCutScratch_();
    void syncWorkerSettings_(SlicerJob& worker) const;
    bool measureLayerTask_(SlicerJob& worker, int workerIndex, int layerIndex);
    void keepLayerCut_(int layerIndex, std::shared_ptr<const LayerCut> cut);
    void attachLayerCuts_();

    // Scene entry (SlicerJobPrepare.cpp)
    void addModelElements_(SliceScene::Item& item, const ProfilePrintPara& profile);
    ProfilePrintPara modelProfile_(int modelId, const QString& name, const LayerParaContext& context);
    void binElementMeshes_();
    bool checkCollision_(const PathList& contours, const std::vector<int>& owners,
                         const std::vector<SlicerElement>& inputs);
    void markCollided_(int modelA, int modelB);

    SlicerJobPool* pool_;
    int workerIndex_;
    SlicerJob* mainJob_;
    SliceLayerStore layers_;
    QMutex resultMutex_;
    double resinVolume_ = 0.0;
    float machineHeight_ = 1e9f;
    int resolutionX_ = 0, resolutionY_ = 0;

    // Display-correction rectangle (the plate the unit square maps onto).
    struct CorrectionRect
    {
        float x0 = 0.0f, x1 = 0.0f, y0 = 0.0f, y1 = 0.0f, width = 0.0f, depth = 0.0f;
        // The clip rectangle: the plate shrunk to the corrected corners.
        float clipX0 = 0.0f, clipX1 = 0.0f, clipY0 = 0.0f, clipY1 = 0.0f;
        bool operator==(const CorrectionRect& o) const
        {
            return x0 == o.x0 && x1 == o.x1 && y0 == o.y0 && y1 == o.y1 && width == o.width && depth == o.depth
                   && clipX0 == o.clipX0 && clipX1 == o.clipX1 && clipY0 == o.clipY0 && clipY1 == o.clipY1;
        }
    };
    void setCorrectionRect_(const CorrectionRect& r);
    // The rectangle this job clips and maps with, whole. The main job's is
    // installed by whichever thread draws (the view's render thread, a
    // writer); a worker gets a copy when it is made and only reads it, so a
    // run's workers cut with the correction of the run's start.
    CorrectionRect correction_() const;
    LayerSectionCutter::Plate drawablePlate_(const CorrectionRect& r) const;
    // Whether the cached image was composed with `correction` and the
    // rectangle this job holds now.
    bool composedWith_(const QMatrix4x4* correction) const;
    mutable QMutex correctionMutex_;
    CorrectionRect correctionRect_;
    LayerSectionCutter cutter_;
    // While the slicing pass measures a layer: where its contours are kept,
    // and the input list being cut.
    LayerCut* keptCut_ = nullptr;
    uint8_t keptList_ = 0;
    // Main job: the cut of every layer of the run under way, one slot per
    // layer so workers never share one.
    std::vector<std::shared_ptr<const LayerCut>> runCuts_;

    LayerRaster raster_;
    SliceLayer* cacheLayer_ = nullptr;
    int cacheWidth_ = 0, cacheHeight_ = 0;
    int runCounter_ = 0, cacheRunCounter_ = -1;
    std::atomic<quint64> plateChanges_{0};
    std::shared_ptr<const LayerPattern> cachePattern_;
    // The correction the cached image was composed with: a view and a
    // writer asking with another one get their own image.
    std::optional<QMatrix4x4> cacheCorrection_;
    CorrectionRect cacheCorrectionRect_;

    // Layer pattern of the main job, valid for the run it was loaded in.
    mutable QMutex patternMutex_;
    std::shared_ptr<const LayerPattern> pattern_;
    int patternRun_ = -1;

    // Scene entry
    SliceRunSettings settings_;
    std::shared_ptr<SliceScene> scene_;
    bool sceneRun_ = false;
    std::shared_ptr<const LayerWalkInputs> walkInputs_;
    QSet<int> collidedIds_;
    // A layer task asked the run to stop (collision or failure).
    bool layersStopped_ = false;

    bool wallThicknessMeasured_ = true;

    // The result handed out; replaced whole, never changed in place.
    mutable QMutex sliceResultMutex_;
    std::shared_ptr<const SliceResult> result_ = std::make_shared<SliceResult>();
    // With the layer lock held: the layers as they now are become the result.
    void publishResult_();
    void replaceResult_(const std::function<void(SliceResult&)>& change);
};
