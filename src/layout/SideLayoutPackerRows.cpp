// Rows of arch-shaped footprints (X-Side and Centered): arches nested into
// their neighbours, turned half a turn where needed, the rows stacked into
// one group.
#include "layout/SideLayoutPacker.h"

#include <algorithm>
#include <cmath>

#include "layout/LayoutGrid.h"

// Callers here store a group's first part and look its index up again after each merge, instead of
// trusting an index taken earlier.
int SideLayoutPacker::groupIndexOf_(int firstPart) const
{
    for (int i = 0; i < int(groups_.size()); ++i)
        if (groups_[size_t(i)]->parts[0] == firstPart)
            return i;
    return -1;
}

void SideLayoutPacker::buildArchRows_()
{
    struct Entry
    {
        int firstPart;
        int height;
    };
    std::vector<Entry> work;
    for (const auto& g : groups_)
        if (g->shapes[0] != PackGroup::plain)
            work.push_back({g->parts[0], g->maxY - g->minY});
    if (work.empty())
        return;
    // Tallest first, so work.back() is the shortest footprint and the likeliest to fill the end of
    // a row; equal heights keep their order in groups_.
    std::stable_sort(work.begin(), work.end(), [](const Entry& a, const Entry& b) { return a.height > b.height; });
    rowLimit_ = plateMaxCellX_ - plateMinCellX_ + 1;

    if (settings_.method == centered) {
        // A row width that gives the block of rows the plate's proportions.
        int maxW = 1, maxH = 1;
        for (const Entry& e : work) {
            const PackGroup& g = *groups_[size_t(groupIndexOf_(e.firstPart))];
            maxW = std::max(maxW, g.maxX + 1);
            maxH = std::max(maxH, g.maxY + 1);
        }
        const int count = int(work.size());
        const int d = rowLimit_ / maxW;
        const int e = plateMaxCellY_ - plateMinCellY_ + 1;
        // Narrower rows are considered only when the plate has more slots of the largest footprint
        // than there are footprints.
        if (d * (e / maxH) > count) {
            const float f = float(double(rowLimit_) / double(e));
            float best = 1e9f;
            int h = d;
            // Tries n columns with m rows, rounded up, and keeps the n whose block is closest to
            // the plate's width to height ratio. Plate 100 x 100, footprint 20 x 10, 12 entries: n
            // = 5, 4, 3 give ratios 3.33, 2.67, 1.5; n = 2 leaves less spare height (40) than
            // width (60) and stops. So h = 3 and the limit is 66.
            for (int n = d; n >= 1; --n) {
                const int m = (count + n - 1) / n;
                if (e - m * maxH < rowLimit_ - n * maxW)
                    break;
                const float o = std::fabs(float(n * maxW) / float(m * maxH) - f);
                if (o < best) {
                    best = o;
                    h = n;
                }
            }
            if (h != d)
                rowLimit_ = int((h + 0.3) * maxW);
        }
    }

    std::vector<int> rows;
    // work[0] is the row being filled. Each pass either joins another footprint to it or closes
    // it, so work shrinks every time.
    while (work.size() >= 2) {
        PackGroup& q = *groups_[size_t(groupIndexOf_(work[0].firstPart))];
        PackGroup& next = *groups_[size_t(groupIndexOf_(work[1].firstPart))];
        {
            // Only the row's last ring is marked; marks from earlier passes stay in the grid until
            // the row closes.
            const size_t k = q.rings.size() - 1;
            for (const QPoint& c : *q.rings[k])
                grid_->setIfInside(c.x() + q.offsets[k].x(), c.y() + q.offsets[k].y(), rowMark);
        }
        const int need = next.maxX - next.minX + 1;
        const int room = rowLimit_ - (q.maxX - q.minX + 1);
        bool close = false;
        // With need 50, room 20 closes the row at once, room 40 first tries the shortest
        // footprint, which nesting may still fit, and room 50 takes the next one.
        if (need * 0.6 > room) {
            close = true;
        } else if (room < need) {
            if (work.size() > 2) {
                PackGroup& last = *groups_[size_t(groupIndexOf_(work.back().firstPart))];
                if (attachToRow_(q, last))
                    work.pop_back();
            }
            close = true;
        } else {
            attachToRow_(q, next);
            work.erase(work.begin() + 1);
        }
        if (close) {
            clearRowMarks_(q);
            rows.push_back(q.parts[0]);
            work.erase(work.begin());
        }
    }
    // The loop leaves exactly one entry, the last row, as the back is popped only while more than
    // two remain.
    rows.push_back(work[0].firstPart);
    if (rows.size() > 1) {
        for (size_t r = 1; r < rows.size(); ++r) {
            const int first = groupIndexOf_(rows[0]);
            const int other = groupIndexOf_(rows[r]);
            // Shifts the row so that its top cell lands on y = -1: maxY 9 gives an offset of -10.
            mergeGroups_(first, other, QPoint(0, -(groups_[size_t(other)]->maxY + 1)));
        }
    }
}

// Neighbours with the same opening get the newcomer turned, so that the arches interlock. Beside
// an upward opening it is placed at y = 0, otherwise with its top level with the row's. The width
// is checked only after sliding; on false nothing is merged, but a turn already made stays.
bool SideLayoutPacker::attachToRow_(PackGroup& row, PackGroup& next)
{
    const int a = row.shapes.back();
    const int b = next.shapes.front();
    QPoint place;
    if (a == PackGroup::opensUp || a == PackGroup::opensDownTurned) {
        if (b == PackGroup::opensUp)
            turnFootprint_(next);
        place = QPoint(row.maxX + 1, 0);
    } else {
        if (b == PackGroup::opensDown)
            turnFootprint_(next);
        place = QPoint(row.maxX + 1, row.maxY - next.maxY);
    }
    slideToRow_(next, place);
    if (place.x() + next.maxX + 1 > rowLimit_)
        return false;
    const int target = groupIndexOf_(row.parts[0]);
    const int source = groupIndexOf_(next.parts[0]);
    mergeGroups_(target, source, place);
    return true;
}

void SideLayoutPacker::slideToRow_(PackGroup& next, QPoint& place)
{
    const QPoint o = next.offsets[0];
    const std::vector<QPoint>& ring = *next.rings[0];
    // Past the row's left edge there is nothing to meet: without a hit the
    // part stays where it started, beside the row.
    const int lowest = -(next.maxX + 1);
    for (int x = place.x(); x >= lowest; --x) {
        for (const QPoint& c : ring) {
            // Tests one cell further left, so x is the last position before the outlines would
            // overlap.
            if (grid_->valueAt(c.x() + o.x() + x - 1, c.y() + o.y() + place.y()) == rowMark) {
                place.setX(x);
                return;
            }
        }
    }
}

void SideLayoutPacker::turnFootprint_(PackGroup& group)
{
    int& shape = group.shapes[0];
    if (shape == PackGroup::opensUp)
        shape = PackGroup::opensUpTurned;
    else if (shape == PackGroup::opensDown)
        shape = PackGroup::opensDownTurned;
    else
        return;
    const QPoint o = group.offsets[0];
    // Sum of the box's low and high cells, twice its midpoint, without the offset: for cells 2 to
    // 9 it is 11, so 2 and 9 swap and the box stays put.
    const QPoint centre((group.minX - o.x()) + (group.maxX - o.x()), (group.minY - o.y()) + (group.maxY - o.y()));
    for (QPoint& c : *group.rings[0])
        c = centre - c;
    group.turned[0] = true;
    group.turnCentres[0] = centre;
}

void SideLayoutPacker::clearRowMarks_(PackGroup& row)
{
    // Rows are built in the same grid coordinates, so marks left behind would stop the next row's
    // footprints against this one.
    markRings_(row, empty);
}
