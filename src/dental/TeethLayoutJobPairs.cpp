// Nesting full arches two by two, and the grid stamps every step uses.
#include "dental/TeethLayoutJob.h"

#include <algorithm>

#include "core/printerHelper.h"
#include "layout/LayoutGrid.h"

// Joins full arches two by two into one outline and keeps the record of occupied grid cells.
// pairFullArches_ stamps one arch, pushes the other into it with maxInsertDepth_, and takes the
// stamp off before the next pair. The stamps form a stack, undone from the newest back, and
// slideSteps_ and maxInsertDepth_ read the grid these stamps fill, so the order of stamping and
// clearing decides what they see.
std::vector<QVector2D> TeethLayoutJob::rotatePoints_(const std::vector<QVector2D>& points, float angle)
{
    std::vector<QVector2D> out;
    out.reserve(points.size());
    for (const QVector2D& p : points)
        out.push_back(printerHelper::rotate2f(p, angle));
    return out;
}

// Halves the range 0 to limit, which assumes that an arch touching at some depth also touches
// deeper. With limit 10 and first contact at 7 it tries 5, 8, 6, 7 and returns 6; contact at 0
// gives -1. Cells outside the grid are no obstacle.
int TeethLayoutJob::maxInsertDepth_(const ToothCells& cells, const ToothCell& base, const ToothCell& step,
                                    int limit) const
{
    const auto touches = [&](int m) {
        for (const ToothCell& c : cells) {
            const int col = c.col + base.col + m * step.col, row = c.row + base.row + m * step.row;
            if (insideGrid_(col, row) && cellValue_(col, row) == TeethLayoutJob::occupiedCell)
                return true;
        }
        return false;
    };
    int lo = 0, hi = limit;
    while (lo <= hi) {
        const int m = (lo + hi) >> 1;
        if (touches(m))
            hi = m - 1;
        else
            lo = m + 1;
    }
    return hi;
}

// Partners are neighbours in falling length; with an odd number the last arch stays single.
void TeethLayoutJob::pairFullArches_()
{
    for (size_t p = 0; p + 1 < fullByLength.size(); p += 2) {
        const int firstIndex = fullByLength[p], secondIndex = fullByLength[p + 1];
        const ToothLayoutItem& f = items[size_t(firstIndex)];
        const ToothLayoutItem& s = items[size_t(secondIndex)];
        std::vector<QVector2D> a = rotatePoints_(f.outline, f.angle[0]);
        std::vector<QVector2D> b = rotatePoints_(s.outline, s.angle[1]);
        ArchPair pair;
        pair.first = firstIndex;
        pair.second = secondIndex;
        pair.area = f.area + s.area;

        stampCells_(f.cells[0]);
        const int u = f.startCellX[0].col, v = f.endCellX[0].col;
        const int mid = (u + v) >> 1, midRow = (f.startCellX[0].row + f.endCellX[0].row) >> 1;
        const int limit = f.archDepth;
        // The second arch is turned half round and its base start set on the middle of the first
        // one's opening, so that one leg goes in.
        const int x0 = mid - s.startCellX[1].col, y0 = midRow - s.startCellX[1].row;
        int best = maxInsertDepth_(s.cells[1], {x0, y0}, {0, 1}, limit);
        ToothCell chosen{x0, y0 + best};
        // Sideways, as long as the arch goes in no less deep.
        for (int x = x0 - 1; mid - (x0 - x) >= u; --x) {
            const int k = maxInsertDepth_(s.cells[1], {x, y0}, {0, 1}, limit);
            if (k < best)
                break;
            chosen = {x, y0 + k};
            best = k;
        }
        // best may have grown on the way left, so the right side has to match that depth from its
        // first step.
        for (int x = x0 + 1; mid + (x - x0) <= v; ++x) {
            const int k = maxInsertDepth_(s.cells[1], {x, y0}, {0, 1}, limit);
            if (k < best)
                break;
            chosen = {x, y0 + k};
            best = k;
        }
        pair.offset = QVector2D(chosen.col * cellSize, chosen.row * cellSize);

        for (QVector2D& q : b)
            q += pair.offset;
        a.insert(a.end(), b.begin(), b.end());
        float minX = 1e30f, minY = 1e30f;
        for (const QVector2D& q : a)
            minX = std::min(minX, q.x()), minY = std::min(minY, q.y());
        // Brings the lowest x and y to 0. Without points the minima are still 1e30 and must not be
        // used.
        pair.shift = a.empty() ? QVector2D() : QVector2D(-minX, -minY);
        for (QVector2D& q : a)
            q += pair.shift;

        const QVector2D from = cellCentre_(s.endCellX[1]) + pair.offset + pair.shift;
        const QVector2D to = cellCentre_({(f.minX[0] + f.maxX[0]) >> 1, f.maxY[0]}) + pair.shift;
        ToothCell unusedStart, unusedEnd;
        orientOutline_(a, from, to, QVector2D(1, 0), pair.angleX, pair.cellsX, unusedStart, unusedEnd);
        cellBounds_(pair.cellsX, pair.boxX[0], pair.boxX[1], pair.boxX[2], pair.boxX[3]);
        orientOutline_(a, from, to, QVector2D(0, 1), pair.angleY, pair.cellsY, unusedStart, unusedEnd);
        cellBounds_(pair.cellsY, pair.boxY[0], pair.boxY[1], pair.boxY[2], pair.boxY[3]);
        // Comes before the size test, whose continue would otherwise leave the stamp in the grid
        // for the next pair.
        clearStamps_();
        // The outline is turned about its lower-left corner, not its middle:
        // a pair larger than half the grid loses the cells past its edge,
        // and a footprint short of the arches would put them over the
        // plate's edge and over their neighbours. Such arches go one by one.
        if (pair.cellsX.size() < a.size() || pair.cellsY.size() < a.size())
            continue;
        pairs.push_back(std::move(pair));
    }
}

void TeethLayoutJob::sortPairs_()
{
    struct Key
    {
        int index, depthY, depthX;
    };
    std::vector<Key> keys;
    // The boxes hold column bounds first, then row bounds, so 3 minus 2 is the height in rows.
    for (size_t i = 0; i < pairs.size(); ++i)
        keys.push_back({int(i), pairs[i].boxY[3] - pairs[i].boxY[2], pairs[i].boxX[3] - pairs[i].boxX[2]});
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.depthY > b.depthY; });
    for (const Key& k : keys)
        pairsByDepthY.push_back(k.index);
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.depthX > b.depthX; });
    for (const Key& k : keys)
        pairsByDepthX.push_back(k.index);
}

bool TeethLayoutJob::insideGrid_(int col, int row) const
{
    return grid->inside(col, row);
}

uint8_t TeethLayoutJob::cellValue_(int col, int row) const
{
    return grid->at(col, row);
}

// One call makes one entry in stamps, even for an empty list, so undoing by count stays in step
// with the calls.
void TeethLayoutJob::stampCells_(const ToothCells& cells)
{
    for (const ToothCell& c : cells)
        grid->setIfInside(c.col, c.row, TeethLayoutJob::occupiedCell);
    stamps.push_back(cells);
}

// Cells go back to 0 even where an older stamp covers them too. A count larger than the stack just
// empties it.
void TeethLayoutJob::unstampLast_(int n)
{
    for (; n > 0 && !stamps.empty(); --n) {
        for (const ToothCell& c : stamps.back())
            grid->setIfInside(c.col, c.row, 0);
        stamps.pop_back();
    }
}

void TeethLayoutJob::clearStamps_()
{
    unstampLast_(int(stamps.size()));
}

// Counts the steps until the next one would touch, without testing the start itself: contact at
// step 4 returns 3. A positive bound caps the result, and a negative one lets the cells slide
// until they have left the grid.
int TeethLayoutJob::slideSteps_(const ToothCells& cells, const ToothCell& shift, const ToothCell& step,
                                int bound) const
{
    if (bound == 0)
        return 0;
    const bool still = step.col == 0 && step.row == 0;
    if (cells.empty() || still)
        return std::max(bound, 0);
    // An unbounded slide ends at the latest once the cells have surely left
    // the grid.
    const int farthest = 2 * std::max(grid->nx, grid->ny);
    for (int k = 1;; ++k) {
        bool anyInside = false;
        for (const ToothCell& c : cells) {
            const int col = c.col + shift.col + k * step.col, row = c.row + shift.row + k * step.row;
            if (!insideGrid_(col, row))
                continue;
            anyInside = true;
            if (cellValue_(col, row) == TeethLayoutJob::occupiedCell)
                return k - 1;
        }
        if (k == bound)
            return bound;
        if (bound < 0 && !anyInside && k > farthest)
            return k;
    }
}

// Walks back from the newest entry and stops early if there are fewer than n. isPair tells whether
// index points into pairs or items.
int TeethLayoutJob::areaOfLastEntries_(const ToothLayoutRow& row, int n) const
{
    int sum = 0;
    for (int i = int(row.entries.size()) - 1; n > 0 && i >= 0; --i, --n) {
        const ToothLayoutEntry& e = row.entries[size_t(i)];
        sum += e.isPair ? pairs[size_t(e.index)].area : items[size_t(e.index)].area;
    }
    return sum;
}

// Both arches carry the flag too, so loops that look at items alone skip them.
void TeethLayoutJob::setPairPlaced_(ArchPair& pair, uint8_t value)
{
    pair.placed = value;
    items[size_t(pair.first)].placed = value;
    items[size_t(pair.second)].placed = value;
}
