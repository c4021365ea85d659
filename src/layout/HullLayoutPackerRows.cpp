// The row packer of the hull-packing layout: rows from the grid's high-y
// side downwards, alternately towards high and low x, each opened by a
// starter at the plate's edge and continued by followers pushed against it.
#include "layout/HullLayoutPacker.h"

#include <algorithm>
#include <cmath>

#include "core/ProgressSink.h"
#include "core/printerHelper.h"
#include "layout/LayoutGrid.h"

using printerHelper::packIntPair;
using printerHelper::rotate2f;
using printerHelper::unpackIntPair;

namespace {
// Parts scored for one choice at most (one per group of alike parts).
constexpr int examinedLimit = 5;
} // namespace

// Drives the packing through packRows_, which resets the state, blocks the cells of fixed parts
// and then alternates between choosing a part, committing it and filling gaps, until no starter
// fits. The pick methods leave their result in chosen_, and commitChosen_ turns it into occupied
// cells, contours and row state. Four contours hold the outermost occupied cell of each grid row
// and column, where a value one step outside the packing range means empty. Between resets they
// only widen, so each choice depends on all placements before it.
int HullLayoutPacker::rowMaxAt_(int y) const
{
    return y >= 0 && y < int(rowMaxX_.size()) ? rowMaxX_[size_t(y)] : xlo_ - 1;
}

int HullLayoutPacker::rowMinAt_(int y) const
{
    return y >= 0 && y < int(rowMinX_.size()) ? rowMinX_[size_t(y)] : xhi_ + 1;
}

// The empty value lies one below the range, so a part stacked on it by adding 1 starts exactly at
// ylo_.
int HullLayoutPacker::colMaxAt_(int x) const
{
    return x >= 0 && x < int(colMaxY_.size()) ? colMaxY_[size_t(x)] : ylo_ - 1;
}

int HullLayoutPacker::colMinAt_(int x) const
{
    return x >= 0 && x < int(colMinY_.size()) ? colMinY_[size_t(x)] : yhi_ + 1;
}

// The column that leaves the least room decides. With lowest occupied cells 50 and 47 above top
// cells at 4 and 3, the limits are 46 and 44, so y is 43 and the top cells land on 47 and 46.
int HullLayoutPacker::dropBelow_(const RowPackFootprint& f, int x) const
{
    int y = none;
    for (const QPoint& c : f.topProfile)
        y = std::min(y, colMinAt_(c.x() + x) - c.y());
    return y - 1;
}

// Measures the strips between the box around all fixed parts and the four plate edges; on a tie
// the earlier strip stays. On a plate from 0 to 200 both ways, with fixed parts over x 20 to 60
// and y 30 to 70, the strips are 20, 140, 30 and 130, so entry 1 gives orientation 1 without a
// flip.
void HullLayoutPacker::chooseOrientation_()
{
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const RowPackItem& item : items_) {
        if (!item.fixed)
            continue;
        const LayoutPart& p = (*parts_)[size_t(item.part)];
        x0 = std::min(x0, p.position.x() + p.boxMin.x());
        y0 = std::min(y0, p.position.y() + p.boxMin.y());
        x1 = std::max(x1, p.position.x() + p.boxMax.x());
        y1 = std::max(y1, p.position.y() + p.boxMax.y());
    }
    const Settings& s = settings_;
    const float strips[4] = {x0 - s.plateMinX, s.plateMaxX - x1, y0 - s.plateMinY, s.plateMaxY - y1};
    int k = 0;
    for (int i = 1; i < 4; ++i)
        if (strips[i] > strips[k])
            k = i;
    // Packing starts on the side opposite the largest free strip.
    static const int orientations[4] = {1, 1, 0, 0};
    static const bool flips[4] = {true, false, false, true};
    orientation_ = orientations[k];
    flip_ = flips[k];
}

bool HullLayoutPacker::markFixedModels_()
{
    // Orientation and flip together turn the fixed outlines by 0, -90, -180 or -270 degrees.
    double b = orientation_ == 1 ? -M_PI / 2.0 : 0.0;
    if (flip_)
        b -= M_PI;
    LayoutGrid& g = *grid_;
    for (const RowPackItem& item : items_) {
        if (!item.fixed)
            continue;
        const LayoutPart& p = (*parts_)[size_t(item.part)];
        keys_.clear();
        for (const QVector2D& point : item.outline) {
            const QVector2D q = rotate2f(point + p.position, float(b));
            keys_.push_back(packIntPair(g.cellX(q.x()), g.cellY(q.y())));
        }
        if (keys_.empty())
            continue;
        dilateKeys_();
        for (const QPoint& c : cellList_) {
            const int x = c.x(), y = c.y();
            // A fixed part may reach beyond the range. Dropping those cells keeps the contours
            // between their empty values.
            if (x < xlo_ || x > xhi_ || y < ylo_ || y > yhi_)
                continue;
            g.at(x, y) = occupied;
            rowMaxX_[size_t(y)] = std::max(rowMaxX_[size_t(y)], x);
            rowMinX_[size_t(y)] = std::min(rowMinX_[size_t(y)], x);
            colMaxY_[size_t(x)] = std::max(colMaxY_[size_t(x)], y);
            colMinY_[size_t(x)] = std::min(colMinY_[size_t(x)], y);
        }
    }
    // A higher lowest cell leaves more room beneath it, so the half with the larger sum is the
    // roomier one and the first row starts there; a tie starts at high x. With columns 0 to 10, m
    // is 5 and the middle column counts to the low half.
    const int m = (xlo_ + xhi_) / 2;
    long long l = 0, r = 0;
    for (int x = xlo_; x <= m; ++x)
        l += colMinY_[size_t(x)];
    for (int x = m + 1; x <= xhi_; ++x)
        r += colMinY_[size_t(x)];
    if (l > r)
        return true;
    // A row towards low x starts from the other edge, so the front that packRows_ set for high x
    // is replaced.
    rowFrontX_ = xhi_ + 1;
    return false;
}

void HullLayoutPacker::packRows_()
{
    setRanges_(orientation_, flip_, xlo_, xhi_, ylo_, yhi_);
    if (xlo_ > xhi_ || ylo_ > yhi_)
        return;
    const LayoutGrid& g = *grid_;
    // The contours have to be empty before markFixedModels_ runs, because it only widens them.
    rowMaxX_.assign(size_t(g.ny), xlo_ - 1);
    rowMinX_.assign(size_t(g.ny), xhi_ + 1);
    colMaxY_.assign(size_t(g.nx), ylo_ - 1);
    colMinY_.assign(size_t(g.nx), yhi_ + 1);
    rowLimit_.assign(size_t(g.ny), xlo_ - 1);
    for (OrderEntry& entry : order_)
        entry.placed = false;
    rowFrontX_ = xlo_ - 1;
    starterFloorY_ = rowCapY_ = yhi_ + 1;
    bool towardHighX = anyFixed_ ? markFixedModels_() : true;
    while (pickRowStarter_(towardHighX, xlo_, xhi_)) {
        const RowPackFootprint& f = items_[size_t(chosen_.item)].footprints[size_t(chosen_.footprint)];
        // The front of the previous row must be replaced before commitChosen_, which only moves it
        // onward in the row's direction.
        rowFrontX_ = towardHighX ? chosen_.x + f.xMax : chosen_.x + f.xMin;
        // rowLimit_ is the contour of this row alone. It starts at the edge the row leaves from
        // and knows nothing of earlier rows or fixed parts.
        rowLimit_.assign(size_t(g.ny), towardHighX ? xlo_ - 1 : xhi_ + 1);
        // The floor only sinks from row to row, whereas the band is set anew for each starter.
        starterFloorY_ = std::min(starterFloorY_, chosen_.y + f.yMin);
        bandLow_ = chosen_.y + f.yMin;
        bandHigh_ = chosen_.y + f.yMax;
        commitChosen_(towardHighX, true);
        beginRowFill_();
        fillRowGaps_(towardHighX);
        while (pickNextInRow_(towardHighX)) {
            commitChosen_(towardHighX, true);
            beginRowFill_();
            fillRowGaps_(towardHighX);
        }
        // During the next row, contactScore_ measures upward gaps no further than this floor.
        rowCapY_ = starterFloorY_;
        towardHighX = !towardHighX;
    }
    listUnplaced_();
    sidePassY_(false);
    listUnplaced_();
    sidePassY_(true);
    listUnplaced_();
    sidePassX_(false);
    listUnplaced_();
    sidePassX_(true);
}

// Tries one unplaced part per group and compares at most examinedLimit of them. The first part
// under 80 percent of the first compared area ends the search: after an area of 100, one of 79
// stops it.
bool HullLayoutPacker::pickRowStarter_(bool towardHighX, int startX, int endX)
{
    chosen_ = Chosen();
    float best = float(none);
    int examined = 0;
    int previousGroup = -1;
    float firstArea = 0.0f;
    for (int j = 0; j < int(order_.size()); ++j) {
        const OrderEntry& entry = order_[size_t(j)];
        if (entry.placed || entry.group == previousGroup)
            continue;
        previousGroup = entry.group;
        const RowPackItem& item = items_[size_t(entry.item)];
        if (examined > 0 && firstArea * 0.8f > item.hullArea)
            break;
        bool kept = false;
        float keptScore = 0.0f;
        int keptT = -1, keptX = 0, keptY = 0;
        for (int t = 0; t < int(item.footprints.size()); ++t) {
            const RowPackFootprint& f = item.footprints[size_t(t)];
            // The near edge goes exactly on the start side, so only the angle is left to choose; y
            // follows from the columns.
            const int x = towardHighX ? startX - f.xMin : endX - f.xMax;
            if (f.xMin + x < xlo_ || f.xMax + x > xhi_)
                continue;
            const int y = dropBelow_(f, x);
            if (f.yMin + y < ylo_)
                continue;
            bool blocked = false;
            const float s = contactScore_(f, x, y, towardHighX, false, blocked);
            if (!kept || s < keptScore) {
                kept = true;
                keptScore = s;
                keptT = t, keptX = x, keptY = y;
            }
        }
        // A part without a place neither uses up a try nor sets the reference area.
        if (!kept)
            continue;
        // Dividing by the area favours large parts: a score of 6 at area 300 gives 0.02 and beats
        // a score of 5 at area 200, which gives 0.025. An area of zero counts as 1, which avoids a
        // division by zero.
        const float n = keptScore / (item.hullArea > 0.0f ? item.hullArea : 1.0f);
        if (n < best) {
            best = n;
            chosen_ = {j, entry.item, keptT, keptX, keptY};
        }
        if (examined == 0)
            firstArea = item.hullArea;
        if (++examined >= examinedLimit)
            break;
    }
    return chosen_.item != -1;
}

// Averages over the score cells the smaller of two distances, back along the row and up the
// column, so lower means closer. A cell 6 away sideways and 3 away upwards adds 3, or 1 with
// alsoTrailing, since the integer halving drops the fraction.
float HullLayoutPacker::contactScore_(const RowPackFootprint& f, int x, int y, bool towardHighX, bool checkGrid,
                                      bool& blocked) const
{
    const std::vector<RowPackFootprint::ScoreCell>& cells = f.scoreCells[towardHighX ? 1 : 0];
    const LayoutGrid& g = *grid_;
    long long sum = 0;
    for (const RowPackFootprint::ScoreCell& sc : cells) {
        const int cx = sc.cell.x() + x, cy = sc.cell.y() + y;
        if (checkGrid && g.valueAt(cx, cy) == occupied) {
            blocked = true;
            return float(none);
        }
        int gap;
        if (towardHighX) {
            int r = rowMaxAt_(cy);
            // In a grid row that holds nothing, the row front stands in for the neighbour;
            // otherwise the distance would run to the edge of the range.
            if (r == xlo_ - 1)
                r = rowFrontX_;
            gap = cx - r;
        } else {
            int r = rowMinAt_(cy);
            if (r == xhi_ + 1)
                r = rowFrontX_;
            gap = r - cx;
        }
        // With a column occupied from 80, a cap of 60 and cy 57, this is 3 instead of 23.
        const int v = std::min(colMinAt_(cx), rowCapY_) - cy;
        int h = std::min(gap, v);
        if (sc.alsoTrailing)
            h /= 2;
        sum += h;
    }
    if (checkGrid)
        blocked = false;
    return cells.empty() ? float(none) : float(sum) / float(cells.size());
}

// A cell off the grid counts as taken, so a position that passes lies wholly on the grid.
bool HullLayoutPacker::cellsFree_(const RowPackFootprint& f, int x, int y) const
{
    const LayoutGrid& g = *grid_;
    for (const QPoint& c : f.cells) {
        const int cx = c.x() + x, cy = c.y() + y;
        if (!g.inside(cx, cy) || g.at(cx, cy) == occupied)
            return false;
    }
    return true;
}

bool HullLayoutPacker::pickNextInRow_(bool towardHighX)
{
    chosen_ = Chosen();
    float best = float(none);
    int examined = 0;
    int previousGroup = -1;
    float firstArea = 0.0f;
    for (int j = 0; j < int(order_.size()); ++j) {
        const OrderEntry& entry = order_[size_t(j)];
        if (entry.placed || entry.group == previousGroup)
            continue;
        previousGroup = entry.group;
        const RowPackItem& item = items_[size_t(entry.item)];
        if (examined > 0 && firstArea * 0.8f > item.hullArea)
            break;
        bool found = false;
        for (int t = 0; t < int(item.footprints.size()); ++t) {
            const RowPackFootprint& f = item.footprints[size_t(t)];
            // The search starts one cell past the front: with the front at 30 and xMin -4, x0 is
            // 35 and the low edge falls on 31.
            const int x0 = towardHighX ? rowFrontX_ - f.xMin + 1 : rowFrontX_ - f.xMax - 1;
            const int y0 = dropBelow_(f, x0);
            if (f.yMin + y0 < ylo_)
                continue;
            if (f.yMin + y0 > bandHigh_) {
                // Wholly above the row's band: placed there at once.
                if (f.xMin + x0 < xlo_ || f.xMax + x0 > xhi_)
                    continue;
                commitAt_(towardHighX, j, entry.item, t, x0, y0, false);
                // The best choice so far was this same part at another angle. It is placed now, so
                // keeping that choice would place it twice.
                if (chosen_.item == entry.item) {
                    chosen_ = Chosen();
                    best = float(none);
                }
                break;
            }
            // y may differ from y0 by up to 3 cells, cut so that the part stays in range and still
            // shares a grid row with the band. With y0 40, yMin -5 and ylo_ 33, the range limit is
            // -2, so y starts no lower than 38.
            const int yFrom = y0 + std::max({-3, ylo_ - f.yMin - y0, bandLow_ - f.yMax - y0});
            const int yTo = y0 + std::min({3, yhi_ - f.yMax - y0, bandHigh_ - f.yMin - y0});
            for (int y = yFrom; y <= yTo; ++y) {
                const std::vector<QPoint>& leading = towardHighX ? f.leftProfile : f.rightProfile;
                int e = towardHighX ? -none : none;
                for (const QPoint& c : leading) {
                    // e is the shift from x0 that brings the facing cells onto this row's contour.
                    // With x0 30, a limit of 24 and a cell at 0 it is -6, so x1 is 25, one cell
                    // past the contour.
                    const int limit = rowLimit_[size_t(c.y() + y)] - x0 - c.x();
                    e = towardHighX ? std::max(e, limit) : std::min(e, limit);
                }
                const int x1 = towardHighX ? x0 + e + 1 : x0 + e - 1;
                if (towardHighX ? x1 + f.xMax > xhi_ : x1 + f.xMin < xlo_)
                    continue;
                // From contact the part may move up to 3 cells away from the row, never into it.
                const int xFrom = towardHighX ? x1 : x1 + std::max(-3, xlo_ - f.xMin - x1);
                const int xTo = towardHighX ? x1 + std::min(3, xhi_ - f.xMax - x1) : x1;
                for (int x = xFrom; x <= xTo; ++x) {
                    bool blocked = false;
                    // The grid is needed here because rowLimit_ covers only this row, and a y
                    // above y0 can run into parts of earlier rows.
                    const float s = contactScore_(f, x, y, towardHighX, true, blocked);
                    if (blocked)
                        continue;
                    // The profile test sees only the facing cells; a better
                    // place is taken only when none of its cells is taken.
                    if (s < best) {
                        if (!cellsFree_(f, x, y))
                            continue;
                        best = s;
                        chosen_ = {j, entry.item, t, x, y};
                    }
                    found = true;
                }
            }
        }
        // A part just committed above the band is not counted as examined.
        if (order_[size_t(j)].placed || !found)
            continue;
        if (examined == 0)
            firstArea = item.hullArea;
        if (++examined >= examinedLimit)
            break;
    }
    // x keeps the value none when nothing was chosen, which ends the row in packRows_.
    return chosen_.x != none;
}

// Every placement passes through here. The contours are indexed without a bounds test, so callers
// must pass a position whose profile cells lie on the grid.
void HullLayoutPacker::commit_(bool towardHighX, int orderPos, int item, int footprint, int x, int y)
{
    (void)towardHighX;
    order_[size_t(orderPos)].placed = true;
    // The flag is set first, so that the progress count includes this part.
    reportPlacing_();
    placements_.push_back({item, footprint, x, y});
    const RowPackFootprint& f = items_[size_t(item)].footprints[size_t(footprint)];
    LayoutGrid& g = *grid_;
    for (const QPoint& c : f.cells)
        g.setIfInside(c.x() + x, c.y() + y, occupied);
    for (const QPoint& c : f.rightProfile) {
        int& v = rowMaxX_[size_t(c.y() + y)];
        v = std::max(v, c.x() + x);
    }
    for (const QPoint& c : f.leftProfile) {
        int& v = rowMinX_[size_t(c.y() + y)];
        v = std::min(v, c.x() + x);
    }
    for (const QPoint& c : f.topProfile) {
        int& v = colMaxY_[size_t(c.x() + x)];
        v = std::max(v, c.y() + y);
    }
    for (const QPoint& c : f.bottomProfile) {
        int& v = colMinY_[size_t(c.x() + x)];
        v = std::min(v, c.y() + y);
    }
}

void HullLayoutPacker::commitChosen_(bool towardHighX, bool rowUpdate)
{
    const Chosen c = chosen_;
    commit_(towardHighX, c.orderPos, c.item, c.footprint, c.x, c.y);
    if (!rowUpdate)
        return;
    const RowPackFootprint& f = items_[size_t(c.item)].footprints[size_t(c.footprint)];
    if (towardHighX) {
        for (const QPoint& p : f.rightProfile) {
            int& v = rowLimit_[size_t(p.y() + c.y)];
            v = std::max(v, p.x() + c.x);
        }
        // The front never moves back, even when a part tucked into the row ends short of it.
        rowFrontX_ = std::max(rowFrontX_, c.x + f.xMax);
    } else {
        for (const QPoint& p : f.leftProfile) {
            int& v = rowLimit_[size_t(p.y() + c.y)];
            v = std::min(v, p.x() + c.x);
        }
        rowFrontX_ = std::min(rowFrontX_, c.x + f.xMin);
    }
    // The span is replaced, not widened, because the gap filler looks only beneath the newest row
    // part.
    lastSpanLo_ = c.x + f.xMin;
    lastSpanHi_ = c.x + f.xMax;
    bandLow_ = std::min(bandLow_, c.y + f.yMin);
    bandHigh_ = std::max(bandHigh_, c.y + f.yMax);
}

// With gapUpdate a filler enters rowLimit_, so later followers are pushed against it as well, but
// it moves neither the row front nor the last span. Without gapUpdate no row state changes, as for
// parts placed above the band.
void HullLayoutPacker::commitAt_(bool towardHighX, int orderPos, int item, int footprint, int x, int y,
                                 bool gapUpdate)
{
    commit_(towardHighX, orderPos, item, footprint, x, y);
    if (!gapUpdate)
        return;
    const RowPackFootprint& f = items_[size_t(item)].footprints[size_t(footprint)];
    if (towardHighX) {
        for (const QPoint& p : f.rightProfile) {
            int& v = rowLimit_[size_t(p.y() + y)];
            v = std::max(v, p.x() + x);
        }
    } else {
        for (const QPoint& p : f.leftProfile) {
            int& v = rowLimit_[size_t(p.y() + y)];
            v = std::min(v, p.x() + x);
        }
    }
    gapBandLow_ = std::min(gapBandLow_, y + f.yMin);
    gapBandHigh_ = std::max(gapBandHigh_, y + f.yMax);
}

void HullLayoutPacker::reportPlacing_()
{
    if (!progress_ || order_.empty())
        return;
    int placed = 0;
    for (const OrderEntry& entry : order_)
        placed += entry.placed ? 1 : 0;
    // Packing fills the upper half of the progress range: 30 of 40 parts give 0.375 + 0.5 = 0.875.
    // Steps smaller than 0.01 are not passed on.
    const float value = float(placed) * 0.5f / float(order_.size()) + 0.5f;
    if (std::fabs(value - lastProgress_) >= 0.01f) {
        lastProgress_ = value;
        progress_->setProgress(value);
    }
}
