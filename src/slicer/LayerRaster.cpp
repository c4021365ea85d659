// Layer composition: contours become a signed 16-bit grey image. Model and
// raft outlines are filled with exact area coverage at their edges; support
// outlines are filled as solid runs.
#include "slicer/LayerRaster.h"

#include "core/PathUtils.h"
#include "slicer/SlicerElement.h"
#include "slicer/LayerPattern.h"
#include "slicer/PlateMapping.h"
#include "slicer/SliceLayer.h"
#include "slicer/SlicerJobPool.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <tuple>
#include <utility>

namespace {

// Four pixels as one word, for skipping along runs of equal grey.
uint64_t fourPixels(const int16_t* p)
{
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

uint64_t fourTimes(int16_t grey)
{
    return uint64_t(uint16_t(grey)) * 0x0001000100010001ull;
}

// Eight samples per store: most of a layer's pixels are written here.
void fillSamples(int16_t* line, int first, int last, int16_t grey)
{
    typedef int16_t Lanes __attribute__((vector_size(16)));
    const Lanes lanes = {grey, grey, grey, grey, grey, grey, grey, grey};
    int col = first;
    for (; col + 8 <= last + 1; col += 8)
        std::memcpy(line + col, &lanes, sizeof lanes);
    for (; col <= last; ++col)
        line[col] = grey;
}

} // namespace

LayerRaster::LayerRaster(const SlicerJobPool* pool, PlateMapping& plate) : pool_(pool), plate_(plate)
{
    buildCaseTable();
}

void LayerRaster::setPlatform(float width, float depth)
{
    platformWidth_ = width;
    platformDepth_ = depth;
    buffersStale_ = true;
}

void LayerRaster::compose(SliceLayer* layer, int width, int height, const QMatrix4x4* correction,
                          const LayerPattern* pattern, bool pixelComposition, bool pixels)
{
    initSliceImage(width, height);
    pixelsCurrent_ = true;
    runImageCurrent_ = false;
    if (pattern) {
        composePattern_(*pattern);
    } else if (layerNeedsPixels_(pixelComposition)) {
        composeLayerImage(layer, correction);
    } else {
        composeLayerRuns_(layer, correction);
        runImageCurrent_ = true;
        if (pixels)
            expandRowSegments_();
        else
            keepImageAsStale_();
        pixelsCurrent_ = pixels;
        if (rowRunMode_)
            fillRowRunsFromSegments_();
    }
}

void LayerRaster::forgetImage()
{
    buffersStale_ = true;
    pixelsCurrent_ = runImageCurrent_ = false;
}

const LayerRunImage& LayerRaster::runImage()
{
    if (!runImageCurrent_)
        packRunImageFromPixels_();
    return runImage_;
}

void LayerRaster::buildCaseTable()
{
    // The border positions met walking once round the pixel counter-clockwise.
    static const int walk[8] = {0, 4 + 0, 2, 4 + 2, 1, 4 + 3, 3, 4 + 1};
    const auto positionOf = [](int code) { return int(std::find(walk, walk + 8, code) - walk); };
    caseTable_.clear();
    for (int entry = 0; entry < 8; ++entry)
        for (int exit = 0; exit < 8; ++exit) {
            // From the exit on to the entry, ends excluded; once round when
            // they are the same position.
            std::vector<int32_t>& corners = caseTable_[{uint8_t(entry), uint8_t(exit)}];
            const int from = positionOf(exit), to = positionOf(entry);
            for (int step = 1; step < 8; ++step) {
                const int at = (from + step) % 8;
                if (at == to)
                    break;
                if (walk[at] >= 4)
                    corners.push_back(walk[at] - 4);
            }
        }
}

void LayerRaster::initSliceImage(int width, int height)
{
    if (buffersStale_ || width != width_ || height != height_) {
        buffersStale_ = false;
        width_ = std::max(width, 1);
        height_ = std::max(height, 1);
        pixelWidth_ = double(platformWidth_) / width_;
        pixelHeight_ = double(platformDepth_) / height_;
        xmin_ = -platformWidth_ / 2;
        ymax_ = platformDepth_ / 2;
        image_ = Image(size_t(width_) * size_t(height_) + 2);
        rowRunMode_ = pool_ && pool_->rowRuns;
        bandRows_.assign(size_t(height_), {});
        coverageRow_.reset(width_);
        rowSpans_.assign(size_t(height_), RowSpan());
    } else {
        // The last image is not cleared here: the new one is mostly drawn
        // over it, so its pixels are cleared only where the new one leaves
        // them, as it is composed.
        for (RowSpan& span : rowSpans_)
            span = {INT_MAX, 0, INT_MAX, INT_MIN, span.begin, span.end};
    }
    firstColumn_ = firstRow_ = INT_MAX;
    lastColumn_ = lastRow_ = INT_MIN;
}

QRect LayerRaster::touchedBox() const
{
    if (firstRow_ > lastRow_ || firstColumn_ > lastColumn_)
        return QRect();
    return QRect(QPoint(firstColumn_, firstRow_), QPoint(lastColumn_, lastRow_));
}

// Columns first .. last were just written: the span grows over them, and
// over the gap between them and what was written before, which is cleared
// of the last image's pixels.
void LayerRaster::markWritten_(int row, int first, int last)
{
    RowSpan& span = rowSpans_[size_t(row)];
    if (span.begin < span.end) {
        if (first > span.end)
            clearStale_(row, span.end, first - 1);
        if (last + 1 < span.begin)
            clearStale_(row, last + 1, span.begin - 1);
    }
    span.begin = std::min(span.begin, first);
    span.end = std::max(span.end, last + 1);
}

void LayerRaster::clearStale_(int row, int first, int last)
{
    const RowSpan& span = rowSpans_[size_t(row)];
    const int from = std::max(first, span.staleBegin), to = std::min(last, span.staleEnd - 1);
    if (from <= to)
        std::fill_n(image_.data() + size_t(row) * size_t(width_) + from, to - from + 1, int16_t(0));
}

// Clears what is left of the last image outside what this one wrote.
void LayerRaster::clearAllStale_()
{
    for (int row = 0; row < height_; ++row) {
        RowSpan& span = rowSpans_[size_t(row)];
        if (span.staleBegin >= span.staleEnd)
            continue;
        if (span.begin < span.end) {
            clearStale_(row, span.staleBegin, span.begin - 1);
            clearStale_(row, span.end, span.staleEnd - 1);
        } else {
            clearStale_(row, span.staleBegin, span.staleEnd - 1);
        }
        span.staleBegin = INT_MAX;
        span.staleEnd = 0;
    }
}

void LayerRaster::markForClamp_(int row, int first, int last)
{
    RowSpan& span = rowSpans_[size_t(row)];
    span.clampFirst = std::min(span.clampFirst, first);
    span.clampLast = std::max(span.clampLast, last);
}

void LayerRaster::composeLayerImage(SliceLayer* layer, const QMatrix4x4* correction)
{
    // Not left over from a run composition a failure cut short.
    composingRuns_ = runsStraightToImage_ = false;
    supportRuns_.clear();
    if (!layer) {
        clearAllStale_();
        return;
    }
    rasterizeDrawnContours_(*layer, correction);
    fillSupportRuns();
    clearAllStale_();
    applyImageFlips_();
    finishRows_(rowRunMode_);
}

void LayerRaster::rasterizeDrawnContours_(const SliceLayer& layer, const QMatrix4x4* correction)
{
    if (drawFlags_ & 1)
        rasterizeContours(layer.modelContours, correction);
    if (drawFlags_ & 2) {
        rasterizeContours(layer.supportContours, correction);
        rasterizeContours(layer.raftContours, correction);
    }
}

// Clamps every pixel that may lie outside 0..255 and, when packing, turns
// each row into its runs while the row is still in the cache.
void LayerRaster::finishRows_(bool pack)
{
    if (pack)
        rowRuns_.resize(size_t(height_));
    for (int row = 0; row < height_; ++row) {
        if (pack) {
            packRow_(row, true);
            continue;
        }
        const RowSpan& span = rowSpans_[size_t(row)];
        if (span.clampFirst <= span.clampLast)
            clampRow_(image_.data() + size_t(row) * size_t(width_), span.clampFirst, span.clampLast);
    }
}

void LayerRaster::clampRow_(int16_t* line, int first, int last)
{
    // Eight samples at a time: this runs over every touched pixel of every
    // layer a file is written from.
    typedef int16_t Lanes __attribute__((vector_size(16)));
    const Lanes low = {0, 0, 0, 0, 0, 0, 0, 0};
    const Lanes high = {255, 255, 255, 255, 255, 255, 255, 255};
    int col = first;
    for (; col + 8 <= last + 1; col += 8) {
        Lanes v;
        std::memcpy(&v, line + col, sizeof v);
        v = v > high ? high : v;
        v = v < low ? low : v;
        std::memcpy(line + col, &v, sizeof v);
    }
    for (; col <= last; ++col)
        line[col] = line[col] > 254 ? int16_t(255) : line[col] <= 0 ? int16_t(0) : line[col];
}

void LayerRaster::rasterizeContours(const std::vector<SliceContour*>& contours, const QMatrix4x4* correction)
{
    if (contours.empty())
        return;
    currentGroup_ = contours.front()->kindMarker;
    beginRasterGroup();
    for (const SliceContour* contour : contours) {
        if (contour->kindMarker != currentGroup_) {
            finishRasterGroup();
            currentGroup_ = contour->kindMarker;
            beginRasterGroup();
        }
        if (currentGroup_ == -1) {
            // Supports are corrected too, or they would part from their models.
            const Path* points = &contour->points;
            if (correction) {
                plate_.mapPntsToPixels(contour->points, correction, correctedScratch_);
                points = &correctedScratch_;
            }
            collectSupportRuns(*points);
            continue;
        }
        if (!correction) {
            accumulateContour_(contour->points);
            continue;
        }
        // Cut to the plate before the mapping: a display that draws larger
        // than the plate would otherwise show what hangs over its edges.
        plate_.clipContourToPlatform(contour->outer, contour->points, clippedScratch_);
        for (const Path& piece : clippedScratch_) {
            plate_.mapPntsToPixels(piece, correction, correctedScratch_);
            accumulateContour_(correctedScratch_);
        }
    }
    finishRasterGroup();
}

void LayerRaster::accumulateContour_(const Path& p)
{
    borderShares_.clear();
    // Each point once, not once for each of its two edges.
    pixelPoints_.resize(p.size());
    for (size_t i = 0; i < p.size(); ++i)
        pixelPoints_[i] = {(double(p[i].x()) - xmin_) / pixelWidth_, (double(ymax_) - p[i].y()) / pixelHeight_};
    for (size_t i = 0; i + 1 < p.size(); ++i)
        accumulateEdge_(pixelPoints_[i], pixelPoints_[i + 1]);
    if (p.size() > 2 && p.back() != p.front())
        accumulateEdge_(pixelPoints_.back(), pixelPoints_.front());
    if (!borderShares_.empty())
        fillBorderCells_(printerHelper::polygonArea(p) < 0 ? -1.0 : 1.0);
}

void LayerRaster::keepBorderShare_(int row, int column, float share)
{
    if (row == 0 || row == height_ - 1 || column == 0 || column >= width_)
        borderShares_.push_back({row, column, share});
}

// Cells at the image's border that a contour crosses are given its full
// grey rather than their covered share, so that what reaches the border
// is drawn to it in full. A contour's coverage of a cell is the running
// sum of its own pieces along the row: in the first and last row that sum
// is taken over the whole row; in the first column it is the pieces there,
// and in the last column the pieces past it with the sign turned (every
// row of a closed contour sums to nothing). The difference to full grey
// goes in as two more pieces, so the row is still composed as runs.
void LayerRaster::fillBorderCells_(double sign)
{
    std::stable_sort(borderShares_.begin(), borderShares_.end(), [](const BorderShare& a, const BorderShare& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    const auto correct = [&](int row, int first, int end, double coverage) {
        const double inside = coverage * sign;
        if (inside <= 1e-4 || inside >= 0.9999 || first >= end)
            return;
        CoverageBand& band = bandRows_[size_t(row)];
        CoverageRow::appendShare(band, first, float(sign - coverage));
        CoverageRow::appendShare(band, end, float(coverage - sign));
    };
    for (size_t i = 0; i < borderShares_.size();) {
        const int row = borderShares_[i].row;
        size_t j = i;
        while (j < borderShares_.size() && borderShares_[j].row == row)
            ++j;
        if (row == 0 || row == height_ - 1) {
            double coverage = 0.0;
            for (size_t k = i; k < j;) {
                const int column = borderShares_[k].column;
                for (; k < j && borderShares_[k].column == column; ++k)
                    coverage += borderShares_[k].share;
                const int next = k < j ? borderShares_[k].column : width_;
                correct(row, std::min(column, width_), std::min(next, width_), coverage);
            }
        } else {
            double first = 0.0, past = 0.0;
            for (size_t k = i; k < j; ++k)
                (borderShares_[k].column == 0 ? first : past) += borderShares_[k].share;
            correct(row, 0, 1, first);
            correct(row, width_ - 1, width_, -past);
        }
        i = j;
    }
    borderShares_.clear();
}

void LayerRaster::beginRasterGroup()
{
    groupBoundary_.clear();
    groupFirstRow_ = groupFirstColumn_ = INT_MAX;
    groupLastRow_ = groupLastColumn_ = INT_MIN;
    groupGrey_ = groupFill_ = 255;
    groupAntiAliasing_ = true;
    groupMapsEdges_ = false;
    if (currentGroup_ >= 0 && pool_ && size_t(currentGroup_) < pool_->models.size()) {
        const SlicerElement& e = pool_->models[size_t(currentGroup_)];
        groupAntiAliasing_ = e.antiAliasing;
        groupFill_ = int16_t(std::clamp(e.fullGreyLevel, 0, 255));
        groupGrey_ = int16_t(std::clamp(e.antiAliasing ? e.upperGreyLevel : e.fullGreyLevel, 0, 255));
        // What applyGreyProfile_ does to the pixels, run composition does to
        // the runs as they go in.
        groupLowerGrey_ = std::clamp(e.lowerGreyLevel, 0, 255);
        groupUpperGrey_ = std::clamp(e.upperGreyLevel, 0, 255);
        groupMapsEdges_ = e.antiAliasing && groupLowerGrey_ != 0 && groupFill_ > 0;
    }
}

// Adds one edge to the group's coverage: each piece of the edge inside one
// pixel adds its signed height, split between that pixel and the next by
// where it lies, so a running sum along the row gives the covered fraction
// of every pixel (counter-clockwise outlines positive, holes negative).
void LayerRaster::accumulateEdge_(PixelPoint a, PixelPoint b)
{
    double ax = a.x, ay = a.y, bx = b.x, by = b.y;
    if (ay == by)
        return;
    double dir = 1.0;
    if (ay > by) {
        std::swap(ax, bx);
        std::swap(ay, by);
        dir = -1.0;
    }
    const double y0 = std::max(ay, 0.0), y1 = std::min(by, double(height_));
    if (y0 >= y1)
        return;
    const double slope = (bx - ax) / (by - ay);
    const int firstRow = int(y0);
    int row = firstRow;
    // y0 is not negative, so truncation is its floor; so it is for the x
    // below, held within the image. Where a row ends the next one starts:
    // its x there is the one the next row starts from.
    double xTop = std::clamp(ax + (y0 - ay) * slope, 0.0, double(width_));
    double rowTop = y0;
    int firstColumn = INT_MAX, lastColumn = INT_MIN;
    for (; row < height_ && row < y1; ++row) {
        const double ra = rowTop, rb = std::min(y1, double(row + 1));
        const double xBottom = std::clamp(ax + (rb - ay) * slope, 0.0, double(width_));
        double xa = xTop, xb = xBottom;
        double ya = ra, yb = rb;
        xTop = xBottom;
        rowTop = rb;
        if (xa > xb) {
            std::swap(xa, xb);
            std::swap(ya, yb);
        }
        const int firstCol = std::min(int(xa), width_);
        const int lastCol = std::min(int(xb), width_);
        firstColumn = std::min(firstColumn, firstCol);
        lastColumn = std::max(lastColumn, lastCol + 1);
        CoverageBand& band = bandRows_[size_t(row)];
        // The next rows' bands are in no cache this soon after the last edge
        // that wrote them: their records two rows ahead, where the next ones
        // go one row ahead.
        if (row + 2 < height_)
            __builtin_prefetch(&bandRows_[size_t(row) + 2]);
        if (row + 1 < height_)
            __builtin_prefetch(bandRows_[size_t(row) + 1].end(), 1);
        const bool nearBorder = row == 0 || row == height_ - 1 || firstCol == 0 || lastCol + 1 >= width_;
        // The piece of the edge in this row, from (xa, ya) to (xb, yb), split
        // at pixel columns: a step for each column, each step's share of its
        // column and of the next. Most pieces of steep edges take one step.
        CoverageRow::Cell* out = CoverageRow::appendPiece(band, firstCol, lastCol + 1);
        double px = xa, py = ya;
        const auto step = [&](int col, double nx, double ny) {
            // y is monotone along the piece, so its height carries the edge's direction.
            const double dy = std::fabs(ny - py) * dir;
            const double mid = (px + nx) / 2 - col;
            const float here = float(dy * (1.0 - mid)), after = float(dy * mid);
            *out++ = {here, after};
            if (nearBorder && (row == 0 || row == height_ - 1 || col == 0 || col + 1 >= width_)) {
                keepBorderShare_(row, col, here);
                keepBorderShare_(row, col + 1, after);
            }
            px = nx;
            py = ny;
        };
        if (firstCol < lastCol) {
            const double dydx = xb > xa ? (yb - ya) / (xb - xa) : 0.0;
            for (int col = firstCol; col < lastCol; ++col) {
                const double nx = double(col + 1);
                step(col, nx, ya + (nx - xa) * dydx);
            }
        }
        step(lastCol, xb, yb);
    }
    if (row == firstRow)
        return;
    groupFirstRow_ = std::min(groupFirstRow_, firstRow);
    groupLastRow_ = std::max(groupLastRow_, row - 1);
    groupFirstColumn_ = std::min(groupFirstColumn_, firstColumn);
    groupLastColumn_ = std::max(groupLastColumn_, lastColumn);
}

void LayerRaster::finishRasterGroup()
{
    if (groupFirstRow_ > groupLastRow_)
        return;
    const int lastPixel = std::min(groupLastColumn_, width_ - 1);
    for (int row = groupFirstRow_; row <= groupLastRow_; ++row) {
        // The bands were written edge by edge, long before: the next ones
        // are fetched while this one is composed.
        if (row + 2 <= groupLastRow_) {
            const CoverageBand& ahead = bandRows_[size_t(row) + 2];
            __builtin_prefetch(ahead.data());
            __builtin_prefetch(ahead.data() + 8);
        }
        CoverageBand& band = bandRows_[size_t(row)];
        if (band.empty())
            continue;
        coverageRow_.gather(band);
        if (runsStraightToImage_)
            composeBandRowIntoRunImage_(row, band.size(), lastPixel);
        else if (composingRuns_)
            composeBandRowRuns_(row, lastPixel);
        else
            composeBandRow_(row, lastPixel);
        band.clear();
    }
    groupFirstRow_ = INT_MAX;
    groupLastRow_ = INT_MIN;
    if (!composingRuns_)
        applyGreyProfile();
    groupBoundary_.clear();
}

// The running sum of the shares changes only at the band's columns: from
// each of them up to the next one every pixel has the same coverage, so the
// row is written as runs.
void LayerRaster::composeBandRow_(int row, int lastPixel)
{
    const size_t count = coverageRow_.sweep(lastPixel);
    const int32_t* columns = coverageRow_.columns();
    const double* coverage = coverageRow_.coverage();
    for (size_t k = 0; k < count; ++k)
        addCoverageRun_(row, columns[k], k + 1 < count ? columns[k + 1] - 1 : lastPixel, coverage[k]);
}

void LayerRaster::addCoverageRun_(int row, int first, int last, double coverage)
{
    const int grey = first > last ? 0 : coverageGrey_(coverage);
    if (grey == 0)
        return;
    if (composingRuns_) {
        pendingRuns_.push_back({first, last, grey, currentGroup_ >= 0 && std::fabs(coverage) < 0.9999});
        touch_(first, row);
        touch_(last, row);
        return;
    }
    int16_t* out = image_.data() + size_t(row) * size_t(width_);
    // Outside the columns this image has written so far the pixels hold
    // nothing of it (zero, or what the last image left), so the grey is
    // stored there; only the rest is added up.
    // Field by field: a copy of the whole span would load it in one piece
    // just after the last run stored its fields one by one.
    const int spanBegin = rowSpans_[size_t(row)].begin, spanEnd = rowSpans_[size_t(row)].end;
    const int16_t alone = int16_t(std::clamp(grey, -32000, 32000));
    const bool aloneInRange = grey >= 0 && grey <= 255;
    const int leftLast = std::min(last, spanBegin - 1);
    if (first <= leftLast) {
        fillSamples(out, first, leftLast, alone);
        if (!aloneInRange)
            markForClamp_(row, first, leftLast);
    }
    const int addFirst = std::max(first, leftLast + 1), addLast = std::min(last, spanEnd - 1);
    if (addFirst <= addLast) {
        int col = addFirst;
        bool outside = false;
        if (std::abs(grey) <= 32000) {
            const uint64_t greyWord = fourTimes(alone);
            for (; col + 3 <= addLast && fourPixels(out + col) == 0; col += 4)
                std::memcpy(out + col, &greyWord, sizeof greyWord);
            outside = col > addFirst && !aloneInRange;
        }
        for (; col <= addLast; ++col) {
            const int sum = std::clamp(int(out[col]) + grey, -32000, 32000);
            out[col] = int16_t(sum);
            outside = outside || sum < 0 || sum > 255;
        }
        if (outside)
            markForClamp_(row, addFirst, addLast);
    }
    const int rightFirst = std::max({first, leftLast + 1, addLast + 1});
    if (rightFirst <= last) {
        fillSamples(out, rightFirst, last, alone);
        if (!aloneInRange)
            markForClamp_(row, rightFirst, last);
    }
    markWritten_(row, first, last);
    touch_(first, row);
    touch_(last, row);
    if (currentGroup_ >= 0 && std::fabs(coverage) < 0.9999)
        for (int col = first; col <= last; ++col)
            groupBoundary_.push_back(row * width_ + col);
}

void LayerRaster::collectSupportRuns(const Path& contour)
{
    std::vector<QVector2D> samples;
    printerHelper::resamplePath(contour, 0.99 * pixelWidth_, 0.99 * pixelHeight_, samples);
    std::vector<std::pair<int, int>> pixels; // (row, column)
    for (const QVector2D& p : samples) {
        const int col = std::clamp(int((p.x() - xmin_) / pixelWidth_), 0, width_ - 1);
        const int row = std::clamp(int((ymax_ - p.y()) / pixelHeight_), 0, height_ - 1);
        pixels.emplace_back(row, col);
    }
    std::sort(pixels.begin(), pixels.end());
    for (size_t i = 0; i < pixels.size();) {
        size_t j = i;
        while (j < pixels.size() && pixels[j].first == pixels[i].first)
            ++j;
        supportRuns_.push_back({pixels[i].first, pixels[i].second, pixels[j - 1].second});
        i = j;
    }
}

void LayerRaster::fillSupportRuns()
{
    // The image's outermost rows and columns are never lit by supports.
    for (const SupportRun& run : supportRuns_) {
        if (run.row <= 0 || run.row > height_ - 2 || run.first > width_ - 2 || run.last <= 0)
            continue;
        const int first = std::max(run.first, 1), last = std::min(run.last, width_ - 2);
        std::fill(image_.begin() + long(run.row) * width_ + first,
                  image_.begin() + long(run.row) * width_ + last + 1, int16_t(255));
        markWritten_(run.row, first, last);
        touch_(first, run.row);
        touch_(last, run.row);
    }
    supportRuns_.clear();
}

void LayerRaster::applyImageFlips_()
{
    if (imageFlips_.empty() || firstRow_ > lastRow_)
        return;
    int16_t* base = image_.data();
    for (int flip : imageFlips_) {
        if (flip == 0 || flip == 2) {
            for (int row = firstRow_; row <= lastRow_; ++row) {
                std::reverse(base + long(row) * width_, base + long(row + 1) * width_);
                RowSpan& span = rowSpans_[size_t(row)];
                if (span.begin < span.end)
                    std::tie(span.begin, span.end) = std::make_pair(width_ - span.end, width_ - span.begin);
                if (span.clampFirst <= span.clampLast)
                    std::tie(span.clampFirst, span.clampLast)
                        = std::make_pair(width_ - 1 - span.clampLast, width_ - 1 - span.clampFirst);
            }
            const int first = firstColumn_;
            firstColumn_ = width_ - 1 - lastColumn_;
            lastColumn_ = width_ - 1 - first;
        }
        if (flip == 1 || flip == 2) {
            for (int row = 0; row < height_ / 2; ++row) {
                const int mirror = height_ - 1 - row;
                if ((row >= firstRow_ && row <= lastRow_) || (mirror >= firstRow_ && mirror <= lastRow_)) {
                    std::swap_ranges(base + long(row) * width_, base + long(row + 1) * width_,
                                     base + long(mirror) * width_);
                    std::swap(rowSpans_[size_t(row)], rowSpans_[size_t(mirror)]);
                }
            }
            const int first = firstRow_;
            firstRow_ = height_ - 1 - lastRow_;
            lastRow_ = height_ - 1 - first;
        }
    }
}

// Finishing: the grey range and blur of a model's edge pixels, and the image
// packed into runs of equal grey per row for the writers.
void LayerRaster::applyGreyProfile()
{
    if (currentGroup_ < 0 || !pool_ || size_t(currentGroup_) >= pool_->models.size()
        || groupBoundary_.empty())
        return;
    const SlicerElement& e = pool_->models[size_t(currentGroup_)];
    if (!e.antiAliasing)
        return;
    const int full = groupFill_;
    const GreyRange range{std::clamp(e.lowerGreyLevel, 0, 255), std::clamp(e.upperGreyLevel, 0, 255), full};
    if (e.imageBlur && e.imageBlurPixel > 1) {
        // The blur reads around the edges, where the last image may linger.
        clearAllStale_();
        blurEdges_(e.imageBlurPixel, range.on() ? &range : nullptr);
        return;
    }
    if (!range.on())
        return;
    for (int32_t p : groupBoundary_)
        image_[size_t(p)] = range.map(image_[size_t(p)]);
}

// Box blur of size a over the edge pixels and their neighbours: every pixel
// within a/2 before and a - a/2 - 1 after an edge pixel takes the mean of its
// own box, read from the image before any of them changed.
void LayerRaster::blurEdges_(int a, const GreyRange* range)
{
    const int before = a / 2, after = a - a / 2 - 1;
    if (width_ <= a || height_ <= a)
        return;
    blurMarks_.resize(size_t(width_) * size_t(height_), 0);
    blurPixels_.clear();
    for (int32_t p : groupBoundary_) {
        const int x = p % width_, y = p / width_;
        const int x0 = std::max(x - before, before), x1 = std::min(x + after, width_ - after - 1);
        const int y0 = std::max(y - before, before), y1 = std::min(y + after, height_ - after - 1);
        for (int row = y0; row <= y1; ++row)
            for (int col = x0; col <= x1; ++col) {
                const size_t q = size_t(row) * size_t(width_) + size_t(col);
                if (blurMarks_[q])
                    continue;
                blurMarks_[q] = 1;
                blurPixels_.push_back(int32_t(q));
            }
        if (x0 <= x1 && y0 <= y1) {
            touch_(x0, y0);
            touch_(x1, y1);
            for (int row = y0; row <= y1; ++row)
                markWritten_(row, x0, x1);
        }
    }
    blurValues_.resize(blurPixels_.size());
    const double cells = double(a) * a;
    for (size_t i = 0; i < blurPixels_.size(); ++i) {
        const int x = blurPixels_[i] % width_, y = blurPixels_[i] / width_;
        long sum = 0;
        for (int row = y - before; row <= y + after; ++row) {
            const int16_t* line = image_.data() + size_t(row) * size_t(width_);
            for (int col = x - before; col <= x + after; ++col)
                sum += line[col];
        }
        const int mean = std::clamp(int(double(sum) / cells + 0.5), 0, int(groupFill_));
        blurValues_[i] = range ? range->map(mean) : int16_t(mean);
    }
    for (size_t i = 0; i < blurPixels_.size(); ++i) {
        image_[size_t(blurPixels_[i])] = blurValues_[i];
        blurMarks_[size_t(blurPixels_[i])] = 0;
    }
}

void LayerRaster::packRowRuns(int16_t*& image)
{
    image = image_.data();
    if (rowRunMode_)
        buildRowRuns();
}

const LayerRaster::RowRuns& LayerRaster::layerRowRuns()
{
    buildRowRuns();
    return rowRuns_;
}

void LayerRaster::buildRowRuns()
{
    rowRuns_.resize(size_t(height_));
    for (int row = 0; row < height_; ++row)
        packRow_(row, false);
}

void LayerRaster::packRow_(int row, bool clamp)
{
    std::vector<GreyRun>& runs = rowRuns_[size_t(row)];
    runs.clear();
    // Pixels outside the written box are known to be empty.
    if (row < firstRow_ || row > lastRow_) {
        runs.push_back({0, width_ - 1, 0});
        return;
    }
    int16_t* line = image_.data() + size_t(row) * size_t(width_);
    const int first = std::max(firstColumn_, 0), last = std::min(lastColumn_, width_ - 1);
    int start = 0;
    int16_t grey = 0;
    uint64_t greyWord = 0;
    for (int col = first; col <= last; ++col) {
        // Inside a run the grey is already clamped, so equal pixels need nothing.
        while (col + 3 <= last && fourPixels(line + col) == greyWord)
            col += 4;
        if (col > last)
            break;
        int16_t v = line[col];
        if (clamp && (v > 254 || v <= 0))
            line[col] = v = v > 254 ? int16_t(255) : int16_t(0);
        if (v != grey) {
            if (col > start)
                runs.push_back({start, col - 1, grey});
            start = col;
            grey = v;
            greyWord = fourTimes(v);
        }
    }
    if (grey == 0) {
        runs.push_back({start, width_ - 1, 0});
        return;
    }
    runs.push_back({start, last, grey});
    if (last < width_ - 1)
        runs.push_back({last + 1, width_ - 1, 0});
}

void LayerRaster::composePattern_(const LayerPattern& pattern)
{
    clearAllStale_();
    if (rowRunMode_)
        rowRuns_.resize(size_t(height_));
    const auto& rows = pattern.rows();
    for (int row = 0; row < height_ && size_t(row) < rows.size(); ++row) {
        int16_t* line = image_.data() + size_t(row) * size_t(width_);
        if (rowRunMode_)
            rowRuns_[size_t(row)].clear();
        for (const LayerPattern::Run& run : rows[size_t(row)]) {
            if (rowRunMode_)
                rowRuns_[size_t(row)].push_back({run.first, run.last, int16_t(run.grey)});
            if (run.grey == 0)
                continue;
            std::fill(line + run.first, line + run.last + 1, int16_t(run.grey));
            markWritten_(row, run.first, run.last);
            touch_(run.first, row);
            touch_(run.last, row);
        }
    }
}
