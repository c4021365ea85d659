// The pixel-cell steps of the layer composition: the pixels a contour passes
// through, the share of each that lies on the contour's left, and the colour
// records that write them into the image.
#include "slicer/LayerRaster.h"

#include "core/DiagnosticLines.h"
#include "core/PathUtils.h"

#include <algorithm>
#include <cmath>

namespace {

// Side codes of a pixel's border, as the case table keys them.
enum Side : uint8_t { leftSide = 0, rightSide = 1, bottomSide = 2, topSide = 3 };

// Borders of one pixel in the contour's own coordinates: y grows upwards, so y0 is the bottom
// border and y1 the top one.
struct PixelRect
{
    double x0, y0, x1, y1;
};

// The nearest side of the pixel to a point on its border; ties go to the
// top, then the bottom, then the left side.
uint8_t nearestSide(const PixelRect& r, const QVector2D& p)
{
    const auto capped = [](double d) { return std::min(std::fabs(d), 1e8); };
    const double distances[4] = {capped(p.x() - r.x0), capped(r.x1 - p.x()), capped(p.y() - r.y0),
                                 capped(r.y1 - p.y())};
    // Only a strictly smaller distance replaces the best so far, so the visiting order settles
    // ties: a point in the lower left corner counts as on the bottom side, one in the upper left
    // corner as on the top.
    uint8_t best = topSide;
    for (uint8_t side : {bottomSide, leftSide, rightSide})
        if (distances[side] < distances[best])
            best = side;
    return best;
}

// Whether a piece that leaves by a side and entered by the same side closes
// along it counter-clockwise, with no corner between.
bool closesAlongSide(uint8_t side, const QVector2D& first, const QVector2D& last)
{
    // Counter-clockwise, the left side is run downwards, the bottom rightwards, the right side
    // upwards and the top leftwards. The closing run goes from last back to first, so on the left
    // side first must not lie above last. Equal points pass as well.
    switch (side) {
    case leftSide:
        return first.y() <= last.y();
    case rightSide:
        return first.y() >= last.y();
    case bottomSide:
        return first.x() >= last.x();
    default:
        return first.x() <= last.x();
    }
}

// Corners are numbered 0 lower left, 1 upper left, 2 lower right, 3 upper right.
QVector2D cornerOf(const PixelRect& r, int corner)
{
    return QVector2D(float(corner < 2 ? r.x0 : r.x1), float(corner % 2 == 0 ? r.y0 : r.y1));
}

// The part of segment a-b inside the rectangle (Liang-Barsky); false when none.
bool clipSegment(const PixelRect& r, QVector2D& a, QVector2D& b)
{
    const double dx = double(b.x()) - a.x(), dy = double(b.y()) - a.y();
    double t0 = 0.0, t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.x0, r.x1 - a.x(), a.y() - r.y0, r.y1 - a.y()};
    for (int k = 0; k < 4; ++k) {
        // A segment parallel to this border never crosses it: it is either wholly outside, or this
        // border sets no limit. Lying exactly on the border counts as inside.
        if (p[k] == 0.0) {
            if (q[k] < 0.0)
                return false;
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    // Both ends are measured from the original start, which the next line overwrites.
    const QVector2D start = a;
    a = QVector2D(float(start.x() + t0 * dx), float(start.y() + t0 * dy));
    b = QVector2D(float(start.x() + t1 * dx), float(start.y() + t1 * dy));
    return true;
}

} // namespace

void LayerRaster::clearEdgeCells()
{
    edgeCells_.clear();
    edgeCellList_.clear();
    finishedCells_.clear();
    colourSpans_.clear();
    contourSteps_ = 0;
}

// Records in edgeCells_ which contour edges pass through each pixel, and in edgeCellList_ the
// pixels in order of first contact. Only consecutive points are joined, so a closed contour has to
// repeat its first point at the end.
void LayerRaster::walkBoundaryPixels(const Path& contour)
{
    clearEdgeCells();
    // The clamp to 1 .. width - 2 and 1 .. height - 2 below needs at least three columns and rows.
    if (contour.size() < 2 || width_ < 3 || height_ < 3)
        return;
    int32_t lastColumn = -1, lastRow = -1, lastEdge = -1, firstIndex = -1;
    bool backAtFirst = false;
    size_t frontInsert = 0;
    // A pixel met by the walk: listed at its first contact, ambiguous when
    // the walk comes into it again from elsewhere.
    const auto meet = [&](int32_t column, int32_t row, bool enteredAgain) -> EdgeCell& {
        // An order below 0 means not met yet. The caller goes on using its cell after further
        // calls here have inserted others, so edgeCells_ must keep references valid on insertion.
        EdgeCell& cell = edgeCells_[column + row * width_];
        if (cell.order < 0) {
            cell.order = contourSteps_;
            cell.listed = true;
            edgeCellList_.emplace_back(column, row);
        } else if (enteredAgain && cell.kind != EdgeCell::atImageBorder) {
            cell.kind = EdgeCell::ambiguous;
        }
        return cell;
    };
    const auto addEdge = [](EdgeCell& cell, int32_t edge) {
        if (cell.segments.empty() || cell.segments.back() != edge)
            cell.segments.push_back(edge);
    };
    std::vector<QVector2D> samples;
    for (size_t k = 1; k < contour.size(); ++k) {
        const int32_t edge = int32_t(k - 1);
        printerHelper::sampleSegmentXY2f(contour[k - 1], contour[k], 0.99 * pixelWidth_, 0.99 * pixelHeight_,
                                         samples);
        for (const QVector2D& s : samples) {
            const int rawColumn = int((s.x() - xmin_) / pixelWidth_), rawRow = int((ymax_ - s.y()) / pixelHeight_);
            // Samples in the outermost columns and rows, or outside the image, are moved to the
            // nearest inner pixel and marked as border. With a width of 100, column 99 becomes 98
            // and is marked, while 98 itself is not.
            const int32_t column = std::clamp(rawColumn, 1, width_ - 2), row = std::clamp(rawRow, 1, height_ - 2);
            const bool border = rawColumn <= 0 || rawRow <= 0 || column != rawColumn || row != rawRow;
            const bool moved = column != lastColumn || row != lastRow;
            if (moved)
                ++contourSteps_;
            else if (edge == lastEdge)
                continue;
            const int32_t index = column + row * width_;
            const bool first = firstIndex < 0;
            EdgeCell& cell = meet(column, row, moved && !first);
            // Sets pixels a sample fell in apart from those met only beside a diagonal step;
            // computeBoundaryCoverage treats the two differently when no edge piece is found
            // inside.
            cell.touched = true;
            if (border)
                cell.kind = EdgeCell::atImageBorder;
            if (first) {
                cell.firstCell = true;
                firstIndex = index;
            } else if (moved && column != lastColumn && row != lastRow) {
                // A diagonal step passes the corner between two more pixels.
                addEdge(meet(column, lastRow, true), edge);
                addEdge(meet(lastColumn, row, true), edge);
            }
            if (index == firstIndex && moved && !first)
                backAtFirst = true;
            if (index == firstIndex && backAtFirst) {
                // Back where the walk began: these edges come before those
                // it began with, so that the list follows the contour.
                if (std::find(cell.segments.begin(), cell.segments.end(), edge) == cell.segments.end())
                    cell.segments.insert(cell.segments.begin() + long(frontInsert++), edge);
            } else {
                addEdge(cell, edge);
            }
            lastColumn = column;
            lastRow = row;
            lastEdge = edge;
        }
    }
    // One step means that the walk never left its first pixel, so the value is the contour's area
    // as a share of the pixel's: a quarter of it at grey 200 gives 50.
    if (contourSteps_ == 1 && firstIndex >= 0) {
        EdgeCell& cell = edgeCells_[firstIndex];
        cell.kind = EdgeCell::wholeContour;
        const double area = printerHelper::polygonArea(contour);
        cell.value = int16_t(int(area * groupGrey_ / (pixelWidth_ * pixelHeight_) + 0.5));
    }
}

// Needs the contour walkBoundaryPixels has just walked, as the cells hold indices of its edges. An
// outer contour adds the share on its left; any other takes away the share that is not on its
// left.
void LayerRaster::computeBoundaryCoverage(bool outer, const Path& contour)
{
    const int full = groupGrey_;
    const int sign = outer ? 1 : -1;
    const double pixelArea = pixelWidth_ * pixelHeight_;
    std::vector<QVector2D> chain;
    for (const auto& [column, row] : edgeCellList_) {
        const int32_t index = column + row * width_;
        EdgeCell& cell = edgeCells_.at(index);
        if (cell.kind == EdgeCell::wholeContour || cell.kind == EdgeCell::atImageBorder) {
            if (cell.kind == EdgeCell::atImageBorder)
                cell.value = int16_t(sign * full);
            cell.kind = EdgeCell::finished;
            finishedCells_.push_back(index);
            continue;
        }
        const PixelRect r{xmin_ + column * pixelWidth_, ymax_ - (row + 1) * pixelHeight_,
                          xmin_ + (column + 1) * pixelWidth_, ymax_ - row * pixelHeight_};
        chain.clear();
        for (int32_t edge : cell.segments) {
            if (edge < 0 || size_t(edge) + 1 >= contour.size())
                continue;
            QVector2D a = contour[size_t(edge)], b = contour[size_t(edge) + 1];
            // A segment that only touches the pixel in one point is clipped to equal ends and left
            // out.
            if (clipSegment(r, a, b) && a != b) {
                chain.push_back(a);
                chain.push_back(b);
            }
        }
        if (chain.empty()) {
            // Half the grey, cut to a whole number (127 of 255), stands in for a sampled pixel
            // without a piece. One met only beside a diagonal step is reset and stays out of
            // finishedCells_.
            if (cell.touched) {
                cell.value = int16_t(sign * int(full * 0.5));
                finishedCells_.push_back(index);
            } else {
                cell = EdgeCell();
            }
            continue;
        }
        const uint8_t entry = nearestSide(r, chain.front()), exit = nearestSide(r, chain.back());
        // The chain is closed from exit back to entry counter-clockwise, which encloses the
        // contour's left. Entering at the bottom and leaving at the top takes the upper left
        // corner, then the lower left.
        if (entry != exit || !closesAlongSide(entry, chain.front(), chain.back()))
            for (int32_t corner : caseTable_.at({entry, exit}))
                chain.push_back(cornerOf(r, corner));
        double twice = 0.0;
        for (size_t i = 0; i < chain.size(); ++i) {
            const QVector2D& p = chain[i];
            const QVector2D& q = chain[(i + 1) % chain.size()];
            // Twice the signed area, measured from the pixel's lower left corner. A contour going
            // straight up at a quarter of the width encloses 0.25 of the pixel: at grey 255 that
            // is 64 for an outer contour and 64 - 255 = -191 otherwise.
            twice += (double(p.x()) - r.x0) * (double(q.y()) - r.y0) - (double(q.x()) - r.x0) * (double(p.y()) - r.y0);
        }
        const int coverage = std::max(std::min(int(twice / 2.0 * full / pixelArea + 0.5), full), 0);
        cell.value = int16_t(outer ? coverage : coverage - full);
        finishedCells_.push_back(index);
    }
}

void LayerRaster::markRevisitedCells()
{
    // Listed cells lie in the inner columns and rows, so these index steps cannot wrap into
    // another row.
    const int32_t offsets[8] = {-1, 1, -width_, width_, -width_ - 1, -width_ + 1, width_ - 1, width_ + 1};
    for (int32_t index : finishedCells_) {
        const int32_t order = edgeCells_.at(index).order;
        for (int32_t offset : offsets) {
            const auto found = edgeCells_.find(index + offset);
            // A pixel reset for holding none of the contour takes no part.
            if (found == edgeCells_.end() || found->second.order < 0)
                continue;
            // Neighbours first met more than five steps apart belong to distant stretches of the
            // walk: orders 12 and 18 mark the cell, 12 and 17 do not. The start and end of a
            // longer contour meet this way too.
            if (std::abs(found->second.order - order) > 5)
                found->second.kind = EdgeCell::ambiguous;
        }
    }
}

void LayerRaster::setFinalColors()
{
    if (currentGroup_ == -1 || colourSpans_.empty())
        return;
    // Equal pixels end up side by side with the lowest value first, and only that first record of
    // each pixel is used below.
    std::stable_sort(colourSpans_.begin(), colourSpans_.end(), [](const ColourSpan& a, const ColourSpan& b) {
        return a.pixel != b.pixel ? a.pixel < b.pixel : a.value < b.value;
    });
    const int32_t pixels = width_ * height_;
    for (size_t i = 0; i < colourSpans_.size(); ++i) {
        const ColourSpan& span = colourSpans_[i];
        size_t next = i + 1;
        while (next < colourSpans_.size() && colourSpans_[next].pixel == span.pixel)
            ++next;
        if (currentGroup_ == -2 && span.pixel >= 0 && span.pixel < pixels)
            touch_(span.pixel % width_, span.pixel / width_);
        if (span.kind == ColourSpan::onePixel && span.pixel >= 0 && span.pixel < pixels) {
            image_[size_t(span.pixel)] = int16_t(image_[size_t(span.pixel)] + span.value);
        } else if (span.kind == ColourSpan::spanStart) {
            // A span runs up to the pixel of the next record, which it leaves out: a start at 100
            // followed by a record at 104 adds its value to 100 .. 103. Without a following record
            // its end is unknown, so it is logged and nothing is added.
            if (next >= colourSpans_.size()) {
                logErrorLine(span.flag ? 9463 : 9549, "..\\slicer\\SlicerJob", "SlicerJob::setFinalColors_");
                break;
            }
            const int32_t end = std::min(colourSpans_[next].pixel, pixels);
            for (int32_t p = std::max(span.pixel, 0); p < end; ++p)
                image_[size_t(p)] = int16_t(image_[size_t(p)] + span.value);
        }
        i = next - 1;
    }
}
