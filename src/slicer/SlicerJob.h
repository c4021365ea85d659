#pragma once

#include "geometry/PointKeyTable.h"
#include "jobs/Job.h"
#include "platform/ZeroPageAllocator.h"
#include "slicer/AppendBuffer.h"
#include "slicer/ColourSpan.h"
#include "slicer/CoverageRow.h"
#include "slicer/EdgeCell.h"
#include "slicer/LayerRunImage.h"
#include "slicer/RoundHalfAway.h"
#include "slicer/SliceLayer.h"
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

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <memory>
#include <utility>
#include <vector>

class LayerCut;
class LayerPattern;
class LayerWallThickness;
class Model;
class PolygonOffsetter;
class SectionGraph;
class SlicerJobPool;
struct LayerParaContext;
struct SlicerElement;

// Cuts the elements of a slicing run into layers and composes each layer's
// grey image. The main job (worker index -1) owns the layer list; pool
// workers are further SlicerJob objects with their own buffers that share
// the main job's pool and add their resin volume to it.
class SlicerJob : public Job
{
    Q_OBJECT
public:
    using Path = std::vector<QVector2D>;
    using PathList = std::vector<Path>;

    static constexpr int intScale = 500;
    static constexpr int noCachedLayer = -1000000000;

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
    const SliceRunSettings& runSettings() const { return settings_; }
    // Job thread: gathers every model, support and raft of the captured scene
    // into the pool's element lists and bins their meshes; false without models.
    bool prepare();
    // Raised by every run; images of an earlier run are never reused.
    int runGeneration() const { return runCounter_; }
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
    // The part of segment PQ inside the rectangle, bounds included; false
    // when nothing (or only a touched corner) remains.
    static bool clipSegmentToRect(double xmin, double xmax, double ymin, double ymax, const QVector2D& p,
                                  const QVector2D& q, QVector2D* outA, QVector2D* outB);

    // --- run set-up (values copied, so workers never read live settings) ---
    void setPlatform(float width, float depth);
    // Uniform layers of thickness `layerHeight` up to `top`: cut heights in
    // the middle of each layer.
    void prepareLayers(float layerHeight, float top);
    float platformWidth() const { return platformWidth_; }
    float platformDepth() const { return platformDepth_; }
    void setImageFlips(const std::vector<int>& flips);

    // --- run -----------------------------------------------------------------
    // One slicing run over the pool's inputs: builds the layer list, measures
    // every layer on the pool workers and keeps the previous result when it
    // is cancelled or fails.
    void exec() override;
    void runLayerWorkers();
    void syncWorkerFromMain(SlicerJob& worker) const;
    // Measures one layer and keeps its contours for rendering (on the main
    // job's layer record once the run has succeeded); true stops the run.
    bool measureLayer_(int workerIndex, int layerIndex);
    // A pool worker done with its layers gives back its cut's scratch and its
    // copies of the layer headers.
    void releaseCutScratch_();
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
    // Whether the current result holds those figures.
    bool wallThicknessMeasured() const { return wallThicknessMeasured_; }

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
    int copyLayerImage(int index, std::vector<int16_t>& out, int width, int height, int composeFlags, bool force,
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
    int heightToLayerIndex(float z) const { return result()->layerAt(z); }
    float layerIndexToHeight(int index) const { return result()->layerTop(index); }
    // The layer list's size; a run swaps it under the layer lock.
    int layerCount() const;
    // Held while a layer's contours are read (getLayer hands out the record);
    // the layer queries above may be asked while it is held.
    QRecursiveMutex& layerMutex() { return layerMutex_; }
    // What the layer walk of the last scene run went through; null otherwise.
    std::shared_ptr<const LayerWalkInputs> walkInputs() const { return sceneRun_ ? walkInputs_ : nullptr; }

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
    // Plate points (mm) through the correction onto the plate rectangle of
    // the main job, y growing against the matrix's v.
    void mapPntsToPixels(const std::vector<QVector2D>& in, const QMatrix4x4* correction,
                         std::vector<QVector2D>& out) const;
    // The part of a plate contour the corrected display can draw: the plate
    // with each side moved in to the innermost corrected corner on it. A
    // contour inside is copied and false returned; otherwise out gets the
    // closed pieces (holes stay clockwise) and true is returned.
    bool clipContourToPlatform(bool outer, const Path& path, PathList& out);
    bool clipToPlatform(bool outer, const Path& path, PathList& out) { return clipContourToPlatform(outer, path, out); }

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

public:

    // --- layer cut -----------------------------------------------------------
    // `owners`, when given, gets the element index of every contour added.
    bool layerSlice_(const std::vector<SlicerElement>& inputs, float z, int layerIndex,
                     PathList& outContours, std::vector<int32_t>& outNumbers, bool imageFlag,
                     std::vector<int>* owners = nullptr);
    void traceSectionContours(const std::vector<QVector2D>& points,
                              const std::vector<std::vector<std::pair<int, QVector3D>>>& adjacency,
                              const QVector2D& boxMin, const QVector2D& boxMax, PathList& outContours);
    void compensateContour(const Path& contour, bool isOuter, PathList& outContours, float value);
    // Nesting numbers of the contours the last trace gave, one per contour.
    const std::vector<int32_t>& tracedNumbers() const { return tracedNumbers_; }
    // Joins open polylines into closed contours: tolerant mutual-nearest
    // passes while many remain, then greedy nearest-gap joining.
    void closeOpenContours_(PathList& open, PathList& outContours);
    void joinOpenEnds_(PathList& open, float tolerance, PathList& outContours);
    // The points where the triangle's edges meet height h, appended to out:
    // a vertex at h once for each edge ending in it, a flat edge at h by
    // both of its ends.
    static void sectionTriangle(const QVector3D& a, const QVector3D& b, const QVector3D& c, float h, Path& out);
    static void sectionEdge(const QVector3D& lower, const QVector3D& upper, float h, Path& out);
    // x and y scaled about the centre's x and y; a factor of -1 mirrors.
    static void scalePointsAbout(QVector3D* points, int count, const QVector3D& centre, float sx, float sy);

    // --- rasterisation -------------------------------------------------------
    void initSliceImage_(int width, int height);
    void composeLayerImage(SliceLayer* layer, const QMatrix4x4* correction = nullptr);
    void rasterizeContours(const std::vector<SliceContour*>& contours, const QMatrix4x4* correction = nullptr);
    void beginRasterGroup();
    void finishRasterGroup();
    void collectSupportRuns(const Path& contour);
    // Sets the collected support runs to full grey, inside the image's
    // outermost rows and columns.
    void fillSpans_();
    void fillSupportRuns() { fillSpans_(); }
    // The layer's support outlines (raster group -1) and second-set
    // outlines (group -2, each with its value), outer where their area is
    // positive, and its extra data as given.
    static void setLayerData_(SliceLayer& layer, const PathList& supports, const PathList& secondSet,
                              const std::vector<int32_t>& values, const std::vector<int32_t>& extra);
    // The outer contours, each followed by the holes directly inside it.
    static void groupContoursForExport(const std::vector<SliceContour*>& contours,
                                       std::vector<std::vector<const SliceContour*>>& groups);

    // The image packed for writers: per row, runs of equal grey that cover
    // columns 0 .. width - 1. Built only in the pool's row-run mode.
    struct GreyRun
    {
        int32_t first;
        int32_t last;
        int16_t grey;
    };
    using RowRuns = std::vector<std::vector<GreyRun>>;
    // Hands out the image; in row-run mode also rebuilds the row runs.
    void packRowRuns(int16_t*& image);
    // Rebuilds the row runs from the composed image.
    void buildRowRuns();
    const RowRuns& getLayerRuns() const { return rowRuns_; }
    // The row runs of the image composed last, packed in any mode.
    const RowRuns& layerRowRuns();

    // For a contour's piece inside one pixel, entering at one border
    // position and leaving at another, the pixel corners that close it
    // along the border counter-clockwise (y up), so that it encloses the
    // part on its left. Keys are (entry, exit) codes: 0 left, 1 right,
    // 2 bottom, 3 top side, 4 + k corner k; corners 0 left bottom, 1 left
    // top, 2 right bottom, 3 right top. The composition measures coverage
    // by scanlines instead; the table serves callers that close one
    // pixel's piece.
    using CaseTable = std::map<std::pair<uint8_t, uint8_t>, std::vector<int32_t>>;
    void buildCaseTable();
    const CaseTable& caseTable() const { return caseTable_; }

    // --- pixel cells of one contour ------------------------------------------
    // The composition measures coverage by scanlines, which is faster and
    // exact; these steps measure it pixel by pixel, closing each pixel's
    // piece of the contour along its border with the case table, for the
    // callers that want the cells themselves.
    //
    // Walks the closed contour (plate millimetres, last point = first) in
    // steps of 0.99 pixel and lists every pixel it passes, in order of first
    // contact, with the edges that cross it.
    void markEdgeCells_(const Path& contour);
    void walkBoundaryPixels(const Path& contour) { markEdgeCells_(contour); }
    // The grey of every listed pixel: the share of it on the contour's
    // left (the material), full grey at the image border; for a hole
    // (outer false) the grey it takes away.
    void computeEdgeCellCoverage_(bool outer, const Path& contour);
    void computeBoundaryCoverage(bool outer, const Path& contour) { computeEdgeCellCoverage_(outer, contour); }
    // Pixels next to a finished one that the walk met much earlier or
    // later: two distant parts of the contour meet there.
    void markJaggedCells_();
    void markRevisitedCells() { markJaggedCells_(); }
    // Applies the colour records, in order of pixel then grey, to the image.
    void setFinalColors_();
    // Forgets the cells and records of the last contour.
    void clearEdgeCells_();
    const std::unordered_map<int32_t, EdgeCell>& edgeCells() const { return edgeCells_; }
    // The listed pixels as (column, row), in order of first contact.
    const std::vector<std::pair<int32_t, int32_t>>& edgeCellList() const { return edgeCellList_; }
    const std::vector<int32_t>& finishedCells() const { return finishedCells_; }
    std::vector<ColourSpan>& colourSpans() { return colourSpans_; }
    // The grey range and blur of the current model group on its edge pixels.
    void applyGreyProfile_();

    double resinVolume() const;
    float currentCutHeight() const { return cutHeight_; }
    // The box of the last composed image outside which every sample is 0;
    // empty when nothing was drawn.
    QRect touchedBox() const;
    // The grey image; its pages are mapped only where layers were drawn.
    using Image = std::vector<int16_t, ZeroPageAllocator<int16_t>>;
    const Image& image() const { return image_; }
    int imageWidth() const { return width_; }
    int imageHeight() const { return height_; }

    bool volumeWhenSlicing = true;
    // Composes every layer in pixels, as layers with blurred edges are; the
    // composition in runs gives the same images.
    bool pixelComposition = false;
    float layerHeight = 0.05f;
    // The printer's fill density (percent) the last hollowing ran with.
    float infillDensity = 0.0f;
    int drawFlags = 3;
    bool imageBuffersStale = true;
    // Written by the run on the job thread, read by the view's passes.
    std::atomic<bool> sliceDataValid{false};

    // --- scene screenshot ----------------------------------------------------
    // Raised by a writer's job thread to ask the 3D view for a capture of the
    // scene; the render pass stores the picture in the result, then lowers
    // the flag.
    std::atomic<bool> screenshotRequested{false};
    void setScreenshot(const QImage& picture);
    QImage screenshot() const { return result()->scenePicture; }

private:
    struct SupportRun
    {
        int32_t row, first, last;
    };

    bool sliceElement_(const SlicerElement& element, int elementIndex, float z, int layerIndex,
                       float thickness, PathList& outContours, std::vector<int32_t>& outNumbers, bool imageFlag,
                       float* objectArea);
    float layerThickness_(int layerIndex) const;
    // The rectangle contours are clipped to; false when no plate is known.
    bool platformClipRect_(float& x0, float& x1, float& y0, float& y1) const;
    // Whether clipping would leave the path as it is.
    bool liesOnPlatform_(const Path& path) const;
    // Moves out of `traced` the contours it keeps as they are.
    void compensateLayer_(const SlicerElement& element, int elementIndex, int layerIndex,
                          PathList& traced, PathList& finals, std::vector<bool>& outerFlags,
                          std::vector<int32_t>& finalNumbers);
    void regularizeContours_(PathList& contours);
    // Edge greys spread over the profile's range, so thin edges still cure.
    struct GreyRange
    {
        int minGrey, maxGrey, full;
        bool on() const { return minGrey != 0 && full > 0; }
        int16_t map(int value) const
        {
            const int v = int(double(value) * (maxGrey - minGrey) / full + minGrey + 0.5);
            return int16_t(std::clamp(v, minGrey, maxGrey));
        }
    };
    void blurEdges_(int size, const GreyRange* range);
    void addResinVolume_(double volume);
    using CoverageBand = CoverageRow::Band;
    // A contour point in pixel units: x from the image's left, y down from its top.
    struct PixelPoint
    {
        double x, y;
    };
    void accumulateEdge_(PixelPoint a, PixelPoint b);
    void accumulateContour_(const Path& points);
    // A contour's share of a border cell counted from the band pieces it
    // added there.
    void keepBorderShare_(int row, int column, float share);
    // The border cells the last contour covers in part become its full
    // grey: +1 of coverage for an outline, -1 for a hole.
    void fillBorderCells_(double sign);
    static QVector2D interpolateAt_(const QVector3D& p, const QVector3D& q, float h);
    // The composers of a row read its band as gathered into coverageRow_.
    void composeBandRow_(int row, int lastPixel);
    // Run composition of a row: straight into the row's segments while
    // nothing lies under them yet.
    void composeBandRowRuns_(int row, int lastPixel);
    // The runs composeBandRow_ gives, as run composition takes them onto an
    // empty row: `takeRun(first, last, grey)` from left to right, grey 0 where
    // no run lies, up to the last pixel.
    template <typename TakeRun>
    void forEachBandRun_(int row, int lastPixel, TakeRun takeRun);
    // What forEachBandRun_ hands on for a run of that coverage, before the
    // run image holds it to 0 .. 255.
    int32_t bandRunGrey_(double coverage, int grey) const;
    // The grey a run of that coverage adds in the current group; 0 for none.
    int coverageGrey_(double coverage) const
    {
        if (std::fabs(coverage) < 1e-4)
            return 0;
        if (!groupAntiAliasing_)
            return int(std::floor(std::fabs(coverage) + 0.5)) * groupFill_ * (coverage < 0 ? -1 : 1);
        if (std::fabs(coverage) >= 0.9999)
            return roundHalfAway(coverage * groupFill_);
        return roundHalfAway(coverage * groupGrey_);
    }
    void addCoverageRun_(int row, int first, int last, double coverage);
    void finishRows_(bool pack);
    static void clampRow_(int16_t* line, int first, int last);
    void packRow_(int row, bool clamp);
    void touch_(int column, int row)
    {
        firstColumn_ = std::min(firstColumn_, column);
        lastColumn_ = std::max(lastColumn_, column);
        firstRow_ = std::min(firstRow_, row);
        lastRow_ = std::max(lastRow_, row);
    }
    void markWritten_(int row, int first, int last);
    void markForClamp_(int row, int first, int last);
    void clearStale_(int row, int first, int last);
    void clearAllStale_();
    void applyImageFlips_();
    void cutLayerInto_(SliceLayer* layer, int index);
    // Part keys of a layer's model-id set.
    static constexpr int bodyPartBit = 0x40000000;
    static constexpr int supportPartBit = 0x20000000;
    static std::vector<SlicerElement> litElements_(const std::vector<SlicerElement>& elements,
                                                   const QHash<int, int>& parts, int partBit);
    bool compose_(SliceLayer* layer, int width, int height, const QMatrix4x4* correction, bool pixels = true);
    // With the layer lock held: the layer's pixels in image_, composed again
    // unless the cached ones serve.
    bool composeCachedImage_(int index, int width, int height, int composeFlags, bool force,
                             const QMatrix4x4* correction);

    // Composition in runs (SlicerJobRuns.cpp): the layer is built row by row
    // as segments of one grey, from the same coverage runs the pixels are
    // made of, and becomes pixels only when they are asked for. Blurred
    // edges read their neighbours' pixels and so are composed in pixels.
    struct Segment
    {
        int32_t start;
        int32_t grey;
    };
    struct PendingRun
    {
        int32_t first;
        int32_t last;
        int32_t grey;
        bool edge;
    };
    bool layerNeedsPixels_() const;
    void composeLayerRuns_(SliceLayer* layer, const QMatrix4x4* correction);
    // Whether the layer is one model group alone, unflipped: its rows are
    // then finished as they are composed, straight into runImage_.
    bool composesStraightToRunImage_(const SliceLayer& layer) const;
    // cells: the size of the row's band, which bounds its touched columns.
    void composeBandRowIntoRunImage_(int row, size_t cells, int lastPixel);
    void endRunImageRowsBefore_(int row);
    void segmentsFromRunImage_();
    void mergePendingRuns_(int row);
    void applySupportRunsToRows_();
    void flipRowSegments_();
    void finishRowSegments_();
    static void holdSegmentGreys_(std::vector<Segment>& segments);
    void expandRowSegments_();
    void keepImageAsStale_();
    void fillRowRunsFromSegments_();
    void packRunImageFromPixels_();
    // The active pattern when it has the image's size.
    std::shared_ptr<const LayerPattern> patternFor_(int width, int height) const;
    void composePattern_(const LayerPattern& pattern);
    std::vector<SliceLayer*> buildLayers_(float height, float top) const;
    std::vector<SliceLayer*> walkLayers_() const;
    float highestTop_() const;
    void dispatchLayers_(int workers);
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
    std::vector<SliceLayer*> layers_;
    int cachedIndex_ = noCachedLayer;
    mutable QRecursiveMutex layerMutex_;
    QMutex resultMutex_;
    double resinVolume_ = 0.0;
    float cutHeight_ = 0.0f;
    float machineHeight_ = 1e9f;
    int resolutionX_ = 0, resolutionY_ = 0;

    // Display-correction rectangle (the plate the unit square maps onto).
    struct CorrectionRect
    {
        float x0 = 0.0f, x1 = 0.0f, y0 = 0.0f, y1 = 0.0f, width = 0.0f, depth = 0.0f;
        // The clip rectangle: the plate shrunk to the corrected corners.
        float clipX0 = 0.0f, clipX1 = 0.0f, clipY0 = 0.0f, clipY1 = 0.0f;
    };
    CorrectionRect correctionRect_;
    // Booleans of the layer cut and of the clip, in 1/500 mm.
    std::unique_ptr<PolygonOffsetter> offsetter_;
    std::vector<int32_t> tracedNumbers_;
    // Scratch of the cut, kept from layer to layer for its memory.
    std::vector<QVector3D> crossingScratch_;
    // While the slicing pass measures a layer: where its contours are kept,
    // and the input list being cut.
    LayerCut* keptCut_ = nullptr;
    uint8_t keptList_ = 0;
    // Main job: the cut of every layer of the run under way, one slot per
    // layer so workers never share one.
    std::vector<std::shared_ptr<const LayerCut>> runCuts_;
    std::unique_ptr<SectionGraph> sectionGraph_;
    // Traced point of every grid point of the outlines being cleaned.
    PointKeyTable<QVector2D> tracedPoints_;

    // Raster state
    float platformWidth_ = 0.0f, platformDepth_ = 0.0f;
    int width_ = 0, height_ = 0;
    double pixelWidth_ = 0.0, pixelHeight_ = 0.0;
    float xmin_ = 0.0f, ymax_ = 0.0f;
    Image image_;
    // Signed coverage of the current raster group, kept only where its edges
    // cross pixels: per row, the shares in the order the edges added them.
    std::vector<CoverageBand> bandRows_;
    // The row being composed, its band's shares summed by column.
    CoverageRow coverageRow_;
    // The greys of the row being composed straight into the run image.
    std::vector<int16_t> bandGreys_;
    // The contour being added, in pixel units.
    std::vector<PixelPoint> pixelPoints_;
    // The current contour's band pieces in the image's first and last row
    // and at its first and last columns.
    struct BorderShare
    {
        int32_t row;
        int32_t column;
        float share;
    };
    std::vector<BorderShare> borderShares_;
    int firstColumn_ = INT_MAX, lastColumn_ = INT_MIN, firstRow_ = INT_MAX, lastRow_ = INT_MIN;
    int groupFirstRow_ = INT_MAX, groupLastRow_ = INT_MIN;
    // Per row of the image being composed: the columns written so far
    // (begin .. end - 1, gaps cleared, so every pixel there is of this
    // image), the columns that may hold greys outside 0 .. 255 and so need
    // clamping, and the columns the previous image may still hold pixels in
    // (staleBegin .. staleEnd - 1). Outside both spans every pixel is zero.
    struct RowSpan
    {
        int32_t begin = INT_MAX, end = 0;
        int32_t clampFirst = INT_MAX, clampLast = INT_MIN;
        int32_t staleBegin = INT_MAX, staleEnd = 0;
    };
    std::vector<RowSpan> rowSpans_;
    int groupFirstColumn_ = INT_MAX, groupLastColumn_ = INT_MIN;
    int currentGroup_ = 0;
    int16_t groupGrey_ = 255, groupFill_ = 255;
    bool groupAntiAliasing_ = true;
    std::vector<SupportRun> supportRuns_;
    // Pixels of the current model group with partial coverage.
    std::vector<int32_t> groupBoundary_;
    std::vector<uint8_t> blurMarks_;
    std::vector<int32_t> blurPixels_;
    std::vector<int16_t> blurValues_;
    bool rowRunMode_ = false;
    RowRuns rowRuns_;
    // Run composition: each row's segments (starts rising, the last one of
    // grey 0 ending the row's lit part; grey 0 before the first), the runs
    // a group adds to the row being composed, and the image they make.
    std::vector<std::vector<Segment>> rowSegments_;
    std::vector<Segment> segmentScratch_;
    std::vector<PendingRun> pendingRuns_;
    bool composingRuns_ = false;
    // The rows go straight into runImage_; rowSegments_ are made from it
    // only when pixels are asked for.
    bool runsStraightToImage_ = false;
    bool segmentsInRunImage_ = false;
    // The group's grey range on its partly covered pixels, in run composition.
    bool groupMapsEdges_ = false;
    int groupLowerGrey_ = 0, groupUpperGrey_ = 255;
    LayerRunImage runImage_;
    // What the last composition left: its pixels in image_, its runs in runImage_.
    bool pixelsCurrent_ = true;
    bool runImageCurrent_ = false;
    Path correctedScratch_;
    PathList clippedScratch_;
    std::vector<int> imageFlips_;
    CaseTable caseTable_;
    std::unordered_map<int32_t, EdgeCell> edgeCells_;
    std::vector<std::pair<int32_t, int32_t>> edgeCellList_;
    std::vector<int32_t> finishedCells_;
    int32_t contourSteps_ = 0;
    std::vector<ColourSpan> colourSpans_;
    SliceLayer* cacheLayer_ = nullptr;
    int cacheWidth_ = 0, cacheHeight_ = 0;
    int runCounter_ = 0, cacheRunCounter_ = -1;
    std::shared_ptr<const LayerPattern> cachePattern_;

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

    // Wall-thickness figure of the element cut last in the statistics pass.
    std::unique_ptr<LayerWallThickness> wallThickness_;
    bool wallThicknessMeasured_ = true;
    float wallFigure_ = 0.0f;

    // The result handed out; replaced whole, never changed in place.
    mutable QMutex sliceResultMutex_;
    std::shared_ptr<const SliceResult> result_ = std::make_shared<SliceResult>();
    // With the layer lock held: the layers as they now are become the result.
    void publishResult_();
    void replaceResult_(const std::function<void(SliceResult&)>& change);
};
