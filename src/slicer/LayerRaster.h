#pragma once

#include "platform/ZeroPageAllocator.h"
#include "slicer/ColourSpan.h"
#include "slicer/CoverageRow.h"
#include "slicer/EdgeCell.h"
#include "slicer/LayerRunImage.h"
#include "slicer/RoundHalfAway.h"

#include <QMatrix4x4>
#include <QRect>
#include <QVector2D>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

class LayerPattern;
class PlateMapping;
class SlicerJobPool;
struct SliceContour;
struct SliceLayer;

// Composes a layer's contours into its grey image: model and raft outlines
// filled with exact area coverage at their edges, support outlines as solid
// runs, in pixels or as runs of one grey per row. Reads the grey profile of
// each model group and the row-run mode from the run's pool, contours
// from the layer it is given; keeps nothing of a layer but its image.
class LayerRaster
{
public:
    using Path = std::vector<QVector2D>;
    using PathList = std::vector<Path>;
    // The grey image; its pages are mapped only where layers were drawn.
    using Image = std::vector<int16_t, ZeroPageAllocator<int16_t>>;

    // `plate` maps and clips contours when a display correction is given.
    LayerRaster(const SlicerJobPool* pool, PlateMapping& plate);
    LayerRaster(const LayerRaster&) = delete;
    LayerRaster& operator=(const LayerRaster&) = delete;

    // --- set-up -----------------------------------------------------------------
    void setPlatform(float width, float depth);
    float platformWidth() const { return platformWidth_; }
    float platformDepth() const { return platformDepth_; }
    // Mirrors applied to every image composed from now on.
    void setImageFlips(const std::vector<int>& flips) { imageFlips_ = flips; }
    // Bit 1 draws the models, bit 2 the supports and rafts.
    void setDrawFlags(int flags) { drawFlags_ = flags; }
    // The next image makes its buffers afresh.
    void markBuffersStale() { buffersStale_ = true; }

    // --- one layer --------------------------------------------------------------
    // The layer's image at that size, from the pattern when one is given,
    // else in pixels or (pixelComposition off and no blurred edges) in
    // runs, expanded to pixels when `pixels` is set. May throw on memory.
    void compose(SliceLayer* layer, int width, int height, const QMatrix4x4* correction,
                 const LayerPattern* pattern, bool pixelComposition, bool pixels);
    // Forgets what the last composition left, after one that failed.
    void forgetImage();
    // Whether the pixels, or the runs, are those of the last composition.
    bool pixelsCurrent() const { return pixelsCurrent_; }
    // The last composition as runs, packed from its pixels where it was
    // composed in pixels.
    const LayerRunImage& runImage();
    // Gives the buffers back on the calling thread; the next composition
    // makes them again.
    void releaseBuffers();

    // --- composition steps ------------------------------------------------------
    void initSliceImage(int width, int height);
    void composeLayerImage(SliceLayer* layer, const QMatrix4x4* correction = nullptr);
    void rasterizeContours(const std::vector<SliceContour*>& contours, const QMatrix4x4* correction = nullptr);
    void beginRasterGroup();
    void finishRasterGroup();
    void collectSupportRuns(const Path& contour);
    // Sets the collected support runs to full grey, inside the image's
    // outermost rows and columns.
    void fillSupportRuns();
    // The grey range and blur of the current model group on its edge pixels.
    void applyGreyProfile();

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
    void walkBoundaryPixels(const Path& contour);
    // The grey of every listed pixel: the share of it on the contour's
    // left (the material), full grey at the image border; for a hole
    // (outer false) the grey it takes away.
    void computeBoundaryCoverage(bool outer, const Path& contour);
    // Pixels next to a finished one that the walk met much earlier or
    // later: two distant parts of the contour meet there.
    void markRevisitedCells();
    // Applies the colour records, in order of pixel then grey, to the image.
    void setFinalColors();
    // Forgets the cells and records of the last contour.
    void clearEdgeCells();
    const std::unordered_map<int32_t, EdgeCell>& edgeCells() const { return edgeCells_; }
    // The listed pixels as (column, row), in order of first contact.
    const std::vector<std::pair<int32_t, int32_t>>& edgeCellList() const { return edgeCellList_; }
    const std::vector<int32_t>& finishedCells() const { return finishedCells_; }
    std::vector<ColourSpan>& colourSpans() { return colourSpans_; }

    // --- the image ----------------------------------------------------------------
    // The box of the last composed image outside which every sample is 0;
    // empty when nothing was drawn.
    QRect touchedBox() const;
    const Image& image() const { return image_; }
    // The samples, for the one caller that composes on this raster and
    // works on its image in place until the next composition.
    int16_t* samples() { return image_.data(); }
    int imageWidth() const { return width_; }
    int imageHeight() const { return height_; }

private:
    struct SupportRun
    {
        int32_t row, first, last;
    };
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
    // The layer's contours of the kinds the draw flags ask for.
    void rasterizeDrawnContours_(const SliceLayer& layer, const QMatrix4x4* correction);

    // Composition in runs (LayerRasterRuns.cpp): the layer is built row by
    // row as segments of one grey, from the same coverage runs the pixels
    // are made of, and becomes pixels only when they are asked for. Blurred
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
    bool layerNeedsPixels_(bool pixelComposition) const;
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
    void composePattern_(const LayerPattern& pattern);

    const SlicerJobPool* pool_;
    PlateMapping& plate_;
    float platformWidth_ = 0.0f, platformDepth_ = 0.0f;
    int drawFlags_ = 3;
    bool buffersStale_ = true;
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
};
