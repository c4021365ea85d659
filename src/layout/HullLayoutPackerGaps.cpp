// Gap filling under and beside the current row, and the four side passes
// along the packed region, of the hull-packing layout.
#include "layout/HullLayoutPacker.h"

#include <algorithm>

#include "layout/LayoutGrid.h"

// Finds places for parts that are still unplaced, in two stages that share one search. Each stage
// hands groupSearch_ two callbacks, one telling whether an item has a place now and one committing
// an order position, and groupSearch_ decides which parts are tried. Gap filling runs after each
// row placement, between beginRowFill_ and the choice of the next follower; the side passes run
// once the rows are finished. Both read positions from the shared row and column contours, not
// from the grid, so each commit has to update the contours before the next test.
void HullLayoutPacker::listUnplaced_()
{
    unplaced_.clear();
    for (int j = 0; j < int(order_.size()); ++j)
        if (!order_[size_t(j)].placed)
            unplaced_.push_back(j);
}

// Call this after the band has taken in the part just placed. The gap band starts as a copy and
// grows with the fillers, while bandLow_ and bandHigh_ stay put until fillRowGaps_ copies it back.
void HullLayoutPacker::beginRowFill_()
{
    listUnplaced_();
    gapBandLow_ = bandLow_;
    gapBandHigh_ = bandHigh_;
}

// Expects alike parts to be neighbours in unplaced_, since a group starts wherever the group
// number differs from that of the entry before. With groups 7 7 8 8 9 the heads are entries 0, 2
// and 4. False means that nothing is left.
bool HullLayoutPacker::groupUnplaced_()
{
    unplaced_.erase(std::remove_if(unplaced_.begin(), unplaced_.end(),
                                   [this](int j) { return order_[size_t(j)].placed; }),
                    unplaced_.end());
    groupHeads_.clear();
    groupStarts_.clear();
    for (int i = 0; i < int(unplaced_.size()); ++i) {
        const int j = unplaced_[size_t(i)];
        if (i == 0 || order_[size_t(j)].group != order_[size_t(unplaced_[size_t(i - 1)])].group) {
            groupHeads_.push_back(j);
            groupStarts_.push_back(i);
        }
    }
    return !groupHeads_.empty();
}

// Bisects over the group heads for the first that fits, which needs fits to turn from false to
// true at most once along the order. With groups A A B B C, where B is the first head to fit,
// entry 2 is tried, then 1 and 0 until one fails, then 3 and 4 until one fails.
void HullLayoutPacker::groupSearch_(const std::function<bool(int item)>& fits,
                                    const std::function<bool(int orderPos)>& place)
{
    int lo = 0;
    auto itemOf = [this](int orderPos) { return order_[size_t(orderPos)].item; };
    while (groupUnplaced_()) {
        const int groups = int(groupHeads_.size());
        const int last = unplaced_.back();
        if (!fits(itemOf(last)))
            return;
        // A last part that heads its own group has just passed the test, so that group is left
        // out; lo ends on it when no earlier head fits.
        int hi = last == groupHeads_.back() ? groups - 2 : groups - 1;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            if (fits(itemOf(groupHeads_[size_t(mid)])))
                hi = mid - 1;
            else
                lo = mid + 1;
        }
        int placedNow = 0;
        // No group head is left to start from although the last part fits, so the members are
        // tried from the end backwards.
        if (lo >= groups) {
            for (int i = int(unplaced_.size()) - 1; i >= 0; --i) {
                if (!place(unplaced_[size_t(i)]))
                    break;
                ++placedNow;
            }
            return;
        }
        const int start = groupStarts_[size_t(lo)];
        // place only sets the flag in order_, so indices into unplaced_ hold during both loops;
        // groupUnplaced_ drops the placed entries on the next turn.
        for (int i = start; i >= 0; --i) {
            if (!place(unplaced_[size_t(i)]))
                break;
            ++placedNow;
        }
        for (int i = start + 1; i < int(unplaced_.size()); ++i) {
            if (!place(unplaced_[size_t(i)]))
                break;
            ++placedNow;
        }
        // Every turn places a part; should none fit after all, stop.
        if (placedNow == 0)
            return;
    }
}

void HullLayoutPacker::fillRowGaps_(bool towardHighX)
{
    groupSearch_([this, towardHighX](int item) { return fitsRowGap_(towardHighX, item); },
                 [this, towardHighX](int orderPos) { return placeInRowGap_(towardHighX, orderPos); });
    // Only now does the row's band take in the fillers, so that pickNextInRow_ can set followers
    // beside them.
    bandLow_ = gapBandLow_;
    bandHigh_ = gapBandHigh_;
}

bool HullLayoutPacker::fitsRowGap_(bool towardHighX, int item) const
{
    for (const RowPackFootprint& f : items_[size_t(item)].footprints) {
        // A filler may reach below the starter floor by its own marginY, but not below ylo_. With
        // a floor of 40, marginY 2 and ylo_ 0, its low edge stays at 38 or above.
        const int lowY = std::max(ylo_, starterFloorY_ - f.marginY);
        for (int e = lastSpanLo_; e <= lastSpanHi_ - f.width(); ++e) {
            // e is the wanted low x edge, and subtracting xMin turns it into an offset: with xMin
            // -3 and e 10, x is 13, which puts the edge back on 10.
            const int x = e - f.xMin;
            if (f.yMin + dropBelow_(f, x) >= lowY)
                return true;
        }
    }
    return fitsBesideRow_(towardHighX, item);
}

bool HullLayoutPacker::fitsBesideRow_(bool towardHighX, int item) const
{
    for (const RowPackFootprint& f : items_[size_t(item)].footprints) {
        for (int b = starterFloorY_; b <= bandHigh_ - f.depth(); ++b) {
            const int y = b - f.yMin;
            if (towardHighX) {
                int x = -none;
                // The facing cell that needs the most room decides. Cells at -2 and 0 against rows
                // filled to 20 and 21 ask for 22 and 21, so x becomes 23 and both cells clear
                // their rows.
                for (const QPoint& c : f.leftProfile)
                    x = std::max(x, rowMaxAt_(c.y() + y) - c.x());
                x += 1;
                if (x + f.xMax <= std::min(xhi_, rowFrontX_ + f.marginX))
                    return true;
            } else {
                int x = none;
                for (const QPoint& c : f.rightProfile)
                    x = std::min(x, rowMinAt_(c.y() + y) - c.x());
                x -= 1;
                if (x + f.xMin >= std::max(xlo_, rowFrontX_ - f.marginX))
                    return true;
            }
        }
    }
    return false;
}

// Covers the same positions as the first half of fitsRowGap_, but scores them all. Lower is
// better, and on a tie the first position stays.
HullLayoutPacker::Candidate HullLayoutPacker::bestUnderLast_(bool towardHighX, int item) const
{
    Candidate best;
    const std::vector<RowPackFootprint>& footprints = items_[size_t(item)].footprints;
    for (int t = 0; t < int(footprints.size()); ++t) {
        const RowPackFootprint& f = footprints[size_t(t)];
        const int lowY = std::max(ylo_, starterFloorY_ - f.marginY);
        for (int e = lastSpanLo_; e <= lastSpanHi_ - f.width(); ++e) {
            const int x = e - f.xMin;
            const int y = dropBelow_(f, x);
            if (f.yMin + y < lowY)
                continue;
            bool blocked = false;
            // dropBelow_ has already set the part below what its columns hold, so the grid is not
            // consulted and blocked stays false.
            const float s = contactScore_(f, x, y, towardHighX, false, blocked);
            if (!best.found || s < best.score)
                best = {true, s, t, x, y};
        }
    }
    return best;
}

HullLayoutPacker::Candidate HullLayoutPacker::bestBesideRow_(bool towardHighX, int item) const
{
    Candidate best;
    const std::vector<RowPackFootprint>& footprints = items_[size_t(item)].footprints;
    for (int t = 0; t < int(footprints.size()); ++t) {
        const RowPackFootprint& f = footprints[size_t(t)];
        for (int b = starterFloorY_; b <= bandHigh_ - f.depth(); ++b) {
            const int y = b - f.yMin;
            int x;
            if (towardHighX) {
                x = -none;
                for (const QPoint& c : f.leftProfile)
                    x = std::max(x, rowMaxAt_(c.y() + y) - c.x());
                x += 1;
                if (x + f.xMax > std::min(xhi_, rowFrontX_ + f.marginX))
                    continue;
            } else {
                x = none;
                for (const QPoint& c : f.rightProfile)
                    x = std::min(x, rowMinAt_(c.y() + y) - c.x());
                x -= 1;
                if (x + f.xMin < std::max(xlo_, rowFrontX_ - f.marginX))
                    continue;
            }
            bool blocked = false;
            const float s = contactScore_(f, x, y, towardHighX, false, blocked);
            if (!best.found || s < best.score)
                best = {true, s, t, x, y};
        }
    }
    return best;
}

bool HullLayoutPacker::placeInRowGap_(bool towardHighX, int orderPos)
{
    const int item = order_[size_t(orderPos)].item;
    Candidate use = bestUnderLast_(towardHighX, item);
    if (!(use.found && use.score < float(none)))
        use = Candidate();
    const Candidate beside = bestBesideRow_(towardHighX, item);
    // On equal scores the place under the last part wins.
    if (beside.found && (!use.found || beside.score < use.score))
        use = beside;
    if (!use.found)
        return false;
    // commitAt_ leaves rowFrontX_ and the last span alone, so further fillers are measured against
    // the same row part.
    commitAt_(towardHighX, orderPos, item, use.footprint, use.x, use.y, true);
    return true;
}

// Offers at most one y for each x, the one touching the contour. An empty column counts as ending
// just outside the range, so over empty columns alone the part lies at the range's edge.
void HullLayoutPacker::forEachAgainstY_(bool high, const RowPackFootprint& f,
                                        const std::function<bool(int x, int y)>& visit) const
{
    for (int e = xlo_; e <= xhi_ - f.width(); ++e) {
        const int x = e - f.xMin;
        if (high) {
            int y = -none;
            for (const QPoint& c : f.bottomProfile)
                y = std::max(y, colMaxAt_(c.x() + x) - c.y());
            y += 1;
            if (y + f.yMax <= yhi_ && visit(x, y))
                return;
        } else {
            const int y = dropBelow_(f, x);
            if (y + f.yMin >= ylo_ && visit(x, y))
                return;
        }
    }
}

void HullLayoutPacker::forEachAgainstX_(bool high, const RowPackFootprint& f,
                                        const std::function<bool(int x, int y)>& visit) const
{
    for (int b = ylo_; b <= yhi_ - f.depth(); ++b) {
        const int y = b - f.yMin;
        if (high) {
            int x = -none;
            for (const QPoint& c : f.leftProfile)
                x = std::max(x, rowMaxAt_(c.y() + y) - c.x());
            x += 1;
            if (x + f.xMax <= xhi_ && visit(x, y))
                return;
        } else {
            int x = none;
            for (const QPoint& c : f.rightProfile)
                x = std::min(x, rowMinAt_(c.y() + y) - c.x());
            x -= 1;
            if (x + f.xMin >= xlo_ && visit(x, y))
                return;
        }
    }
}

// Lower means a closer fit. In a row that holds something, a facing cell counts its distance to
// it; in an empty row it counts only its recess from the footprint's own edge. With x 20, a cell
// at 2 and xMin 0, a row filled to 18 adds 4 and an empty row adds 2.
float HullLayoutPacker::sideGapX_(const RowPackFootprint& f, int x, int y, bool high) const
{
    long long sum = 0;
    if (high) {
        for (const QPoint& c : f.leftProfile) {
            const int r = rowMaxAt_(c.y() + y);
            sum += r == xlo_ - 1 ? c.x() - f.xMin : c.x() + x - r;
        }
    } else {
        for (const QPoint& c : f.rightProfile) {
            const int r = rowMinAt_(c.y() + y);
            sum += r == xhi_ + 1 ? f.xMax - c.x() : r - x - c.x();
        }
    }
    // The divisor is the same for each candidate, so the ranking follows the raw sum.
    return float(sum) / float(grid_->ny);
}

float HullLayoutPacker::sideGapY_(const RowPackFootprint& f, int x, int y, bool high) const
{
    long long sum = 0;
    if (high) {
        for (const QPoint& c : f.bottomProfile) {
            const int r = colMaxAt_(c.x() + x);
            sum += r == ylo_ - 1 ? c.y() - f.yMin : c.y() + y - r;
        }
    } else {
        for (const QPoint& c : f.topProfile) {
            const int r = colMinAt_(c.x() + x);
            sum += r == yhi_ + 1 ? f.yMax - c.y() : r - y - c.y();
        }
    }
    return float(sum) / float(grid_->nx);
}

bool HullLayoutPacker::placeAgainst_(bool alongY, bool high, int orderPos)
{
    const int item = order_[size_t(orderPos)].item;
    const std::vector<RowPackFootprint>& footprints = items_[size_t(item)].footprints;
    Candidate best;
    for (int t = 0; t < int(footprints.size()); ++t) {
        const RowPackFootprint& f = footprints[size_t(t)];
        auto score = [&](int x, int y) {
            const float s = alongY ? sideGapY_(f, x, y, high) : sideGapX_(f, x, y, high);
            if (!best.found || s < best.score)
                best = {true, s, t, x, y};
            // False keeps the walk going, so that every position gets compared.
            return false;
        };
        if (alongY)
            forEachAgainstY_(high, f, score);
        else
            forEachAgainstX_(high, f, score);
    }
    if (!best.found)
        return false;
    chosen_ = {orderPos, item, best.footprint, best.x, best.y};
    // No row is open during the side passes, so only the flag, grid, contours and placement list
    // change; the direction has no effect without the row update.
    commitChosen_(high, false);
    return true;
}

void HullLayoutPacker::sidePassY_(bool high)
{
    auto fits = [this, high](int item) {
        bool any = false;
        for (const RowPackFootprint& f : items_[size_t(item)].footprints) {
            // The assignment is intended: it records the hit, and its value true ends the walk at
            // the first position.
            forEachAgainstY_(high, f, [&any](int, int) { return any = true; });
            if (any)
                return true;
        }
        return false;
    };
    groupSearch_(fits, [this, high](int orderPos) { return placeAgainst_(true, high, orderPos); });
}

void HullLayoutPacker::sidePassX_(bool high)
{
    auto fits = [this, high](int item) {
        bool any = false;
        for (const RowPackFootprint& f : items_[size_t(item)].footprints) {
            forEachAgainstX_(high, f, [&any](int, int) { return any = true; });
            if (any)
                return true;
        }
        return false;
    };
    // The false has to match the forEachAgainstX_ used in fits; otherwise a part could pass the
    // test and then find no place.
    groupSearch_(fits, [this, high](int orderPos) { return placeAgainst_(false, high, orderPos); });
}
