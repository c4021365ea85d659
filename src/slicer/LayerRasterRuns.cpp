// Layer composition in runs: the coverage runs of every raster group are
// added row by row to segments of one grey instead of to pixels, so that a
// layer costs its runs, not its pixels. The segments give the same image as
// the pixel composition (LayerRaster.cpp): the same greys are added,
// clamped and mapped in the same order, and pixels are written from them
// only when a caller asks for pixels.
#include "slicer/LayerRaster.h"

#include "core/ReleaseStorage.h"
#include "slicer/SlicerElement.h"
#include "slicer/SliceLayer.h"
#include "slicer/SlicerJobPool.h"

#include <algorithm>
#include <climits>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Appends grey from `at` on, replacing a segment that started at the same
// column and dropping one that would continue its predecessor's grey.
template <typename Seg>
void appendSegment(std::vector<Seg>& out, int32_t at, int32_t grey)
{
    if (!out.empty() && out.back().start == at)
        out.pop_back();
    const int32_t before = out.empty() ? 0 : out.back().grey;
    if (grey != before)
        out.push_back({at, grey});
}

// One pass over a row's segments and a list of runs apart from each other,
// left to right: `op(under, run)` gives the grey a run leaves on top of the
// grey under it; elsewhere the row stays as it was.
template <typename Seg, typename Run, typename Op>
void applyRuns(const std::vector<Seg>& row, const std::vector<Run>& runs, std::vector<Seg>& out, Op op)
{
    out.clear();
    size_t next = 0, r = 0;
    int32_t under = 0;
    bool inRun = false;
    while (next < row.size() || r < runs.size()) {
        // The next column where the row or the runs change.
        int32_t at = INT32_MAX;
        if (next < row.size())
            at = row[next].start;
        if (r < runs.size())
            at = std::min(at, inRun ? runs[r].last + 1 : runs[r].first);
        for (; next < row.size() && row[next].start == at; ++next)
            under = row[next].grey;
        if (inRun && runs[r].last + 1 == at) {
            inRun = false;
            ++r;
        }
        if (!inRun && r < runs.size() && runs[r].first == at)
            inRun = true;
        appendSegment(out, at, inRun ? op(under, runs[r]) : under);
    }
}

// A grey held to 0 .. 255, as the finished pixels hold it.
int32_t heldGrey(int32_t grey)
{
    return grey > 254 ? 255 : grey <= 0 ? 0 : grey;
}

// The grey of a run of that coverage in an anti-aliased group that maps no
// edges, as coverageGrey_ gives it; edge is the group's grey, fill its full one.
int plainCoverageGrey(double coverage, double fill, double edge)
{
    const double magnitude = std::fabs(coverage);
    const int grey = roundHalfAway(coverage * (magnitude >= 0.9999 ? fill : edge));
    return magnitude < 1e-4 ? 0 : grey;
}

// plainCoverageGrey for every coverage, held to 0 .. 255 into greys, two at
// a time: the same operations on each, one instruction for both. The
// first and last of them that are not 0 before holding are noted in
// firstLit and lastLit (count when none is).
void plainCoverageGreys(const double* coverage, size_t count, double fill, double edge, int16_t* greys,
                        size_t& firstLit, size_t& lastLit)
{
    firstLit = lastLit = count;
    const auto one = [&](size_t k) {
        const int grey = plainCoverageGrey(coverage[k], fill, edge);
        greys[k] = int16_t(heldGrey(grey));
        if (grey != 0) {
            firstLit = firstLit == count ? k : firstLit;
            lastLit = k;
        }
    };
    size_t k = 0;
#if defined(__SSE2__)
    const __m128d signBit = _mm_set1_pd(-0.0), full = _mm_set1_pd(0.9999), none = _mm_set1_pd(1e-4);
    const __m128d fills = _mm_set1_pd(fill), edges = _mm_set1_pd(edge);
    const __m128d exact = _mm_set1_pd(1073741824.0), half = _mm_set1_pd(0.5), minusHalf = _mm_set1_pd(-0.5);
    for (; k + 2 <= count; k += 2) {
        const __m128d sum = _mm_loadu_pd(coverage + k);
        const __m128d magnitude = _mm_andnot_pd(signBit, sum);
        const __m128d isFull = _mm_cmpge_pd(magnitude, full);
        const __m128d value = _mm_mul_pd(sum, _mm_or_pd(_mm_and_pd(isFull, fills), _mm_andnot_pd(isFull, edges)));
        // roundHalfAway's own way for values it leaves to the library.
        if (_mm_movemask_pd(_mm_cmplt_pd(_mm_andnot_pd(signBit, value), exact)) != 3) {
            one(k);
            one(k + 1);
            continue;
        }
        const __m128i whole = _mm_cvttpd_epi32(value);
        const __m128d fraction = _mm_sub_pd(value, _mm_cvtepi32_pd(whole));
        // Compare masks of two 64-bit lanes as the two low 32-bit lanes.
        const auto low = [](__m128d mask) { return _mm_shuffle_epi32(_mm_castpd_si128(mask), _MM_SHUFFLE(2, 0, 2, 0)); };
        __m128i grey = _mm_add_epi32(_mm_sub_epi32(whole, low(_mm_cmpge_pd(fraction, half))),
                                     low(_mm_cmple_pd(fraction, minusHalf)));
        grey = _mm_andnot_si128(low(_mm_cmplt_pd(magnitude, none)), grey);
        // Saturation to 16 and then to unsigned 8 bits holds them to 0 .. 255.
        const __m128i held = _mm_packus_epi16(_mm_packs_epi32(grey, grey), _mm_setzero_si128());
        const int two = _mm_cvtsi128_si32(held);
        greys[k] = int16_t(two & 0xff);
        greys[k + 1] = int16_t((two >> 8) & 0xff);
        const int lit = ~_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(grey, _mm_setzero_si128()))) & 3;
        if (lit != 0) {
            firstLit = firstLit == count ? k + ((lit & 1) == 0) : firstLit;
            lastLit = k + ((lit & 2) != 0);
        }
    }
#endif
    // The rest, or every one where two at a time cannot be had.
    for (; k < count; ++k)
        one(k);
}

} // namespace

bool LayerRaster::layerNeedsPixels_(bool pixelComposition) const
{
    if (pixelComposition || !pool_)
        return pixelComposition;
    for (const SlicerElement& e : pool_->models)
        if (e.antiAliasing && e.imageBlur && e.imageBlurPixel > 1)
            return true;
    return false;
}

void LayerRaster::composeLayerRuns_(SliceLayer* layer, const QMatrix4x4* correction)
{
    rowSegments_.resize(size_t(height_));
    for (std::vector<Segment>& row : rowSegments_)
        row.clear();
    supportRuns_.clear();
    composingRuns_ = true;
    runsStraightToImage_ = layer && composesStraightToRunImage_(*layer);
    if (runsStraightToImage_)
        runImage_.reset(width_, height_);
    if (layer) {
        rasterizeDrawnContours_(*layer, correction);
        applySupportRunsToRows_();
    }
    composingRuns_ = false;
    supportRuns_.clear();
    segmentsInRunImage_ = runsStraightToImage_;
    if (runsStraightToImage_) {
        runsStraightToImage_ = false;
        endRunImageRowsBefore_(height_);
        return;
    }
    flipRowSegments_();
    finishRowSegments_();
}

int32_t LayerRaster::bandRunGrey_(double coverage, int grey) const
{
    if (grey == 0)
        return 0;
    // As mergePendingRuns_ lays the run on nothing.
    const int32_t held = std::clamp(grey, -32000, 32000);
    if (groupMapsEdges_ && currentGroup_ >= 0 && std::fabs(coverage) < 0.9999)
        return GreyRange{groupLowerGrey_, groupUpperGrey_, groupFill_}.map(held);
    return held;
}

template <typename TakeRun>
void LayerRaster::forEachBandRun_(int row, int lastPixel, TakeRun takeRun)
{
    const size_t count = coverageRow_.sweep(lastPixel);
    const int32_t* columns = coverageRow_.columns();
    const double* coverage = coverageRow_.coverage();
    int touchedFirst = INT_MAX, touchedLast = INT_MIN;
    for (size_t k = 0; k < count; ++k) {
        const int32_t first = columns[k], last = k + 1 < count ? columns[k + 1] - 1 : lastPixel;
        const int grey = coverageGrey_(coverage[k]);
        takeRun(first, last, bandRunGrey_(coverage[k], grey));
        if (grey != 0) {
            touchedFirst = std::min(touchedFirst, first);
            touchedLast = std::max(touchedLast, last);
        }
    }
    if (touchedFirst <= touchedLast) {
        touch_(touchedFirst, row);
        touch_(touchedLast, row);
    }
}

// On a row nothing was composed on yet (the first group there, mostly the
// only one), what mergePendingRuns_ makes of the band's runs is each run's
// grey from its first column and none after the last one: they go straight
// into the row's segments.
void LayerRaster::composeBandRowRuns_(int row, int lastPixel)
{
    std::vector<Segment>& segments = rowSegments_[size_t(row)];
    if (!segments.empty()) {
        composeBandRow_(row, lastPixel);
        mergePendingRuns_(row);
        return;
    }
    forEachBandRun_(row, lastPixel,
                    [&](int32_t first, int32_t, int32_t grey) { appendSegment(segments, first, grey); });
    appendSegment(segments, lastPixel + 1, 0);
}

// Nothing else lies on the layer: each run's grey is final once held to
// 0 .. 255, as finishRowSegments_ holds the segments, and the image's own
// joining of equal neighbours leaves the same runs.
void LayerRaster::composeBandRowIntoRunImage_(int row, size_t cells, int lastPixel)
{
    endRunImageRowsBefore_(row);
    const bool startsDark = coverageRow_.firstColumn() > 0;
    const size_t count = coverageRow_.sweep(lastPixel);
    const int32_t* columns = coverageRow_.columns();
    const double* coverage = coverageRow_.coverage();
    // The greys first, in a loop of their own: the rounding's rare library
    // call would otherwise have the run writing below keep its state in memory.
    if (bandGreys_.size() < count)
        bandGreys_.resize(std::max(count, size_t(width_) + 2));
    int16_t* const greys = bandGreys_.data();
    size_t firstLit = count, lastLit = count;
    if (groupAntiAliasing_ && !groupMapsEdges_) {
        // coverageGrey_ and bandRunGrey_ as they come out for such a group.
        plainCoverageGreys(coverage, count, groupFill_, groupGrey_, greys, firstLit, lastLit);
    } else {
        for (size_t k = 0; k < count; ++k) {
            const int grey = coverageGrey_(coverage[k]);
            greys[k] = int16_t(heldGrey(bandRunGrey_(coverage[k], grey)));
            firstLit = grey != 0 && firstLit == count ? k : firstLit;
            lastLit = grey != 0 ? k : lastLit;
        }
    }
    // Then the runs. Most columns start a run of their own grey, so a column
    // costs a few stores and no branch on its grey: its run is written in the
    // next free place, kept there only when its grey differs from the run's
    // before, and every column ends the open run for now, to be moved on if
    // the run carries on. The touched columns are fewer than the band's
    // cells: a run for each at most, one before them and one after.
    LayerRunImage::Run* const begin = runImage_.rowRoom(cells + 2);
    LayerRunImage::Run* end = begin;
    LayerRunImage::Run unused;
    LayerRunImage::Run* open = &unused;
    int32_t before = -1;
    if (startsDark) {
        end->first = 0;
        end->grey = 0;
        open = end++;
        before = 0;
    }
    for (size_t k = 0; k < count; ++k) {
        const int32_t col = columns[k], grey = greys[k];
        open->last = col - 1;
        end->first = col;
        end->grey = int16_t(grey);
        const bool opens = grey != before;
        open = opens ? end : open;
        end += opens;
        before = grey;
    }
    open->last = lastPixel;
    if (lastPixel + 1 < width_) {
        if (before == 0) {
            open->last = width_ - 1;
        } else {
            end->first = lastPixel + 1;
            end->last = width_ - 1;
            end->grey = 0;
            ++end;
        }
    }
    runImage_.endRowAt(end);
    if (firstLit < count) {
        touch_(columns[firstLit], row);
        touch_(lastLit + 1 < count ? columns[lastLit + 1] - 1 : lastPixel, row);
    }
}

void LayerRaster::endRunImageRowsBefore_(int row)
{
    while (runImage_.rowCount() < row)
        runImage_.endRow();
}

bool LayerRaster::composesStraightToRunImage_(const SliceLayer& layer) const
{
    if (!imageFlips_.empty() || !(drawFlags_ & 1) || layer.modelContours.empty())
        return false;
    if ((drawFlags_ & 2) && (!layer.supportContours.empty() || !layer.raftContours.empty()))
        return false;
    const int32_t group = layer.modelContours.front()->kindMarker;
    if (group < 0)
        return false;
    for (const SliceContour* contour : layer.modelContours)
        if (contour->kindMarker != group)
            return false;
    return true;
}

// The segments finishRowSegments_ would have left: a segment where the grey
// changes, the first of them lit, and one of grey 0 where the lit part ends.
void LayerRaster::segmentsFromRunImage_()
{
    for (int row = 0; row < height_; ++row) {
        std::vector<Segment>& segments = rowSegments_[size_t(row)];
        segments.clear();
        for (const LayerRunImage::Run* run = runImage_.rowBegin(row); run != runImage_.rowEnd(row); ++run)
            appendSegment(segments, run->first, int32_t(run->grey));
        appendSegment(segments, width_, 0);
    }
}

// The group's runs of one row go onto the row: their grey is added to what
// lies under them, held to the range the pixels hold, and the partly
// covered ones take the group's grey range after that.
void LayerRaster::mergePendingRuns_(int row)
{
    if (pendingRuns_.empty())
        return;
    const GreyRange range{groupLowerGrey_, groupUpperGrey_, groupFill_};
    const bool mapEdges = groupMapsEdges_;
    std::vector<Segment>& segments = rowSegments_[size_t(row)];
    applyRuns(segments, pendingRuns_, segmentScratch_, [&](int32_t under, const PendingRun& run) {
        const int32_t sum = std::clamp(under + run.grey, -32000, 32000);
        return mapEdges && run.edge ? int32_t(range.map(sum)) : sum;
    });
    segments.swap(segmentScratch_);
    pendingRuns_.clear();
}

// Support outlines light whole pixel runs at full grey over everything
// else, never in the image's outermost rows and columns.
void LayerRaster::applySupportRunsToRows_()
{
    std::vector<SupportRun> runs;
    runs.reserve(supportRuns_.size());
    for (const SupportRun& run : supportRuns_) {
        if (run.row <= 0 || run.row > height_ - 2 || run.first > width_ - 2 || run.last <= 0)
            continue;
        const int first = std::max(run.first, 1), last = std::min(run.last, width_ - 2);
        touch_(first, run.row);
        touch_(last, run.row);
        runs.push_back({run.row, first, last});
    }
    std::sort(runs.begin(), runs.end(), [](const SupportRun& a, const SupportRun& b) {
        return a.row != b.row ? a.row < b.row : a.first < b.first;
    });
    for (size_t i = 0; i < runs.size();) {
        const int row = runs[i].row;
        // The row's runs joined where they overlap or touch: a run list apart.
        pendingRuns_.clear();
        for (; i < runs.size() && runs[i].row == row; ++i) {
            if (!pendingRuns_.empty() && runs[i].first <= pendingRuns_.back().last + 1)
                pendingRuns_.back().last = std::max(pendingRuns_.back().last, runs[i].last);
            else
                pendingRuns_.push_back({runs[i].first, runs[i].last, 255, false});
        }
        std::vector<Segment>& segments = rowSegments_[size_t(row)];
        applyRuns(segments, pendingRuns_, segmentScratch_, [](int32_t, const PendingRun&) { return int32_t(255); });
        segments.swap(segmentScratch_);
    }
    pendingRuns_.clear();
}

// The image flips, in list order, as applyImageFlips_ makes them on pixels.
void LayerRaster::flipRowSegments_()
{
    if (imageFlips_.empty() || firstRow_ > lastRow_)
        return;
    for (int flip : imageFlips_) {
        if (flip == 0 || flip == 2) {
            for (int row = firstRow_; row <= lastRow_; ++row) {
                std::vector<Segment>& segments = rowSegments_[size_t(row)];
                if (segments.empty())
                    continue;
                // Segment k covers start_k .. start_k+1 - 1; mirrored it
                // covers width - start_k+1 .. width - start_k - 1.
                segmentScratch_.clear();
                for (size_t k = segments.size() - 1; k-- > 0;)
                    segmentScratch_.push_back({width_ - segments[k + 1].start, segments[k].grey});
                segmentScratch_.push_back({width_ - segments.front().start, 0});
                segments.swap(segmentScratch_);
            }
            const int first = firstColumn_;
            firstColumn_ = width_ - 1 - lastColumn_;
            lastColumn_ = width_ - 1 - first;
        }
        if (flip == 1 || flip == 2) {
            for (int row = 0; row < height_ / 2; ++row)
                rowSegments_[size_t(row)].swap(rowSegments_[size_t(height_ - 1 - row)]);
            const int first = firstRow_;
            firstRow_ = height_ - 1 - lastRow_;
            lastRow_ = height_ - 1 - first;
        }
    }
}

// Greys held to 0 .. 255 as the finished pixels are, then the runs of every
// row for the writers.
void LayerRaster::finishRowSegments_()
{
    runImage_.reset(width_, height_);
    for (int row = 0; row < height_; ++row) {
        std::vector<Segment>& segments = rowSegments_[size_t(row)];
        if (segments.empty()) {
            runImage_.endRow();
            continue;
        }
        holdSegmentGreys_(segments);
        int32_t column = 0;
        for (size_t k = 0; k + 1 < segments.size(); ++k) {
            if (segments[k].start > column)
                runImage_.add(column, segments[k].start - 1, 0);
            runImage_.add(segments[k].start, segments[k + 1].start - 1, int16_t(segments[k].grey));
            column = segments[k + 1].start;
        }
        if (column < width_)
            runImage_.add(column, width_ - 1, 0);
        runImage_.endRow();
    }
}

// In place, as appendSegment would build the row anew from the held greys:
// a segment is never written past the one being read.
void LayerRaster::holdSegmentGreys_(std::vector<Segment>& segments)
{
    size_t kept = 0;
    for (size_t k = 0; k < segments.size(); ++k) {
        const Segment s = segments[k];
        const int32_t grey = heldGrey(s.grey);
        if (kept > 0 && segments[kept - 1].start == s.start)
            --kept;
        const int32_t before = kept > 0 ? segments[kept - 1].grey : 0;
        if (grey != before)
            segments[kept++] = {s.start, grey};
    }
    segments.resize(kept);
}

// Pixels from the segments, over what the last image left: only the columns
// this one lights are written, and what the last one lit elsewhere cleared.
void LayerRaster::expandRowSegments_()
{
    if (segmentsInRunImage_) {
        segmentsInRunImage_ = false;
        segmentsFromRunImage_();
    }
    for (int row = 0; row < height_; ++row) {
        const std::vector<Segment>& segments = rowSegments_[size_t(row)];
        RowSpan& span = rowSpans_[size_t(row)];
        int16_t* line = image_.data() + size_t(row) * size_t(width_);
        const int32_t begin = segments.empty() ? INT_MAX : segments.front().start;
        const int32_t end = segments.empty() ? 0 : segments.back().start;
        for (size_t k = 0; k + 1 < segments.size(); ++k)
            std::fill(line + segments[k].start, line + segments[k + 1].start, int16_t(segments[k].grey));
        if (span.staleBegin < span.staleEnd) {
            if (begin >= end) {
                std::fill(line + span.staleBegin, line + span.staleEnd, int16_t(0));
            } else {
                if (span.staleBegin < begin)
                    std::fill(line + span.staleBegin, line + std::min(span.staleEnd, begin), int16_t(0));
                if (span.staleEnd > end)
                    std::fill(line + std::max(span.staleBegin, end), line + span.staleEnd, int16_t(0));
            }
        }
        span = RowSpan();
        if (begin < end) {
            span.begin = begin;
            span.end = end;
        }
    }
}

// No pixel was written: the image still holds the last one, and its spans
// say so again for the next composition.
void LayerRaster::keepImageAsStale_()
{
    for (RowSpan& span : rowSpans_)
        span = {span.staleBegin, span.staleEnd, INT_MAX, INT_MIN, INT_MAX, 0};
}

void LayerRaster::fillRowRunsFromSegments_()
{
    rowRuns_.resize(size_t(height_));
    for (int row = 0; row < height_; ++row) {
        std::vector<GreyRun>& runs = rowRuns_[size_t(row)];
        runs.clear();
        for (const LayerRunImage::Run* run = runImage_.rowBegin(row); run != runImage_.rowEnd(row); ++run)
            runs.push_back({run->first, run->last, run->grey});
    }
}

void LayerRaster::releaseBuffers()
{
    releaseStorage(image_);
    releaseStorage(bandRows_);
    coverageRow_.release();
    releaseStorage(bandGreys_);
    releaseStorage(pixelPoints_);
    releaseStorage(rowSpans_);
    releaseStorage(rowSegments_);
    releaseStorage(segmentScratch_);
    releaseStorage(pendingRuns_);
    releaseStorage(rowRuns_);
    runImage_ = LayerRunImage();
    pixelsCurrent_ = runImageCurrent_ = false;
    buffersStale_ = true;
}

// Layers composed in pixels (patterns, blurred edges) are packed from them.
void LayerRaster::packRunImageFromPixels_()
{
    runImage_.reset(width_, height_);
    const RowRuns& rows = layerRowRuns();
    for (const std::vector<GreyRun>& row : rows) {
        for (const GreyRun& run : row)
            runImage_.add(run.first, run.last, run.grey);
        runImage_.endRow();
    }
    runImageCurrent_ = true;
}
