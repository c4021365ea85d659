// Band, column and block fillers: runs of models hung from a block's top
// line or stacked down its left edge.
#include "dental/TeethLayoutJob.h"

#include <deque>

#include "layout/LayoutGrid.h"

namespace {

// Fills a rectangular block of grid cells with single models. fillBlock_ tries several ways in
// turn and calls fillRun_ for each until it returns false; fillRun_ takes a run from chooseRun_,
// enters its models against the stamped cells and shrinks the block by the space used.
// fillBandGaps_ drops further models into what stays free. The trials share the grid stamps and
// the placed flags, so one must be undone before the next begins.
struct RunSizes
{
    int along;
    int across;
};

} // namespace

namespace {

RunSizes sizesOf(const ToothLayoutItem& item, bool alongIsLength)
{
    return alongIsLength ? RunSizes{item.length, item.depth} : RunSizes{item.depth, item.length};
}

} // namespace

// The list has to be sorted by falling across size: a model after the first fitting one is then no
// wider, and just its along size needs a check. Among the runs closed by an overflow, the one with
// the smallest spread of across sizes wins. False with a filled run means the remaining models
// fitted together; false with an empty run means nothing fits.
bool TeethLayoutJob::chooseRun_(BandKind kind, const std::vector<int>& list, int runSize, int otherSize,
                                std::vector<int>& run) const
{
    const bool alongIsLength = kind == BandKind::band || kind == BandKind::smallBand || kind == BandKind::turnedColumn;
    const auto sizes = [&](int position) { return sizesOf(items[size_t(list[size_t(position)])], alongIsLength); };
    int first = -1;
    for (int p = 0; p < int(list.size()); ++p) {
        const RunSizes s = sizes(p);
        if (!items[size_t(list[size_t(p)])].placed && s.across <= otherSize && s.along <= runSize) {
            first = p;
            break;
        }
    }
    run.clear();
    if (first < 0)
        return false;
    std::deque<int> current{first};
    int sum = sizes(first).along;
    std::deque<int> best;
    int bestSpread = 1000000000;
    const auto spreadOf = [&](const std::deque<int>& r) { return sizes(r.front()).across - sizes(r.back()).across; };
    for (int j = first + 1; j < int(list.size()); ++j) {
        if (items[size_t(list[size_t(j)])].placed)
            continue;
        const int along = sizes(j).along;
        // A model longer than the whole run can never join one.
        if (along > runSize)
            continue;
        // With runSize 100, along sizes 60, 30, 40 and across sizes 50, 45, 44, the third model
        // overflows 90. The first two are noted with spread 5, the first is dropped, and 30 + 40 =
        // 70 fits again.
        while (!current.empty() && sum + along > runSize) {
            // Dropping from the front leaves shorter runs with the same last model and no larger
            // spread; the test on back() keeps them from replacing the fuller run just noted.
            if ((best.empty() || current.back() != best.back()) && spreadOf(current) < bestSpread) {
                best = current;
                bestSpread = spreadOf(current);
            }
            sum -= sizes(current.front()).along;
            current.pop_front();
        }
        current.push_back(j);
        sum += along;
    }
    const bool closed = !best.empty();
    for (int p : closed ? best : current)
        run.push_back(list[size_t(p)]);
    return closed;
}

// Each list is sorted by the size that reaches upwards in its kind, so tall models get the first
// choice. The four passes share one profile, and fillGaps_ resets n, hence the separate total.
int TeethLayoutJob::fillBandGaps_(int firstCol, int lastCol, int bottomRow, int topRow, ToothLayoutRow& row)
{
    std::vector<int> profile = profileUp_(firstCol, lastCol, bottomRow, topRow - bottomRow + 1);
    int total = 0, n = 0;
    const struct
    {
        GapKind kind;
        const std::vector<int>* list;
    } fillers[] = {{GapKind::turnedUp, &archByLength},
                   {GapKind::up, &archByDepth},
                   {GapKind::turnedUp, &smallByLength},
                   {GapKind::up, &smallByDepth}};
    for (const auto& f : fillers) {
        fillGaps_(f.kind, *f.list, firstCol, lastCol, bottomRow, topRow, profile, 0, row, n);
        total += n;
    }
    return total;
}

// The references carry the rest of the block to the next call: x and length move past a finished
// column, topLine and depth past a finished band. False can still come with models entered, when
// the run was the last one.
bool TeethLayoutJob::fillRun_(BandKind kind, int& x, int& topLine, int& length, int& depth, ToothLayoutRow& row,
                              int& added)
{
    added = 0;
    const bool column = kind == BandKind::column || kind == BandKind::turnedColumn;
    const bool turned = kind == BandKind::turnedBand || kind == BandKind::turnedColumn;
    const std::vector<int>& list = kind == BandKind::band || kind == BandKind::turnedColumn ? archByDepth
                                   : kind == BandKind::smallBand                          ? smallByDepth
                                                                                          : archByLength;
    std::vector<int> run;
    const bool more = column ? chooseRun_(kind, list, depth, length, run) : chooseRun_(kind, list, length, depth, run);
    if (run.empty())
        return false;
    const int k0 = turned ? 2 : 0;
    const uint8_t useX = turned ? 0 : 1;
    const ToothLayoutItem& lead = items[size_t(run.front())];

    if (column) {
        int g = topLine;
        // Plain models go first and may take either of two opposite orientations, whichever leaves
        // more room; arches follow in the first one.
        for (const bool plainPass : {true, false}) {
            for (int index : run) {
                const ToothLayoutItem& item = items[size_t(index)];
                if (item.placed || (item.kind == ToothItemKind::Plain) != plainPass)
                    continue;
                int bestK = k0, bestLine = 0, bestCol = 0, bestRow = 0;
                for (int k = k0; k < k0 + (plainPass ? 2 : 1); ++k) {
                    const int col0 = x - item.minX[k] + 1;
                    const int rowShift = g - item.maxY[k];
                    const int slide = g == topLine ? 0 : slideSteps_(item.cells[k], {col0, rowShift}, {0, 1}, rowShift);
                    const int line = g + item.minY[k] - item.maxY[k] - 1 + slide;
                    if (k == k0 || line > bestLine)
                        bestK = k, bestLine = line, bestCol = col0, bestRow = rowShift + slide;
                }
                enterItem_(row, index, useX, uint8_t(bestK - k0), bestCol, bestRow, added);
                row.area += item.area;
                g = bestLine;
            }
        }
        // The front of the run has the greatest across size, so it sets the column's width.
        const int w = turned ? lead.depth : lead.length;
        const int n = fillBandGaps_(x + 1, x + w, topLine - depth + 1, topLine, row);
        added += n;
        row.area += areaOfLastEntries_(row, n);
        x += w;
        length -= w;
        return more;
    }

    // A band starting at column 0 takes its top line from the lead model's own cells, and the
    // first model entered keeps its own rows.
    if (x == -1) {
        topLine = lead.maxY[k0];
        row.topRow = topLine;
        row.depth = lead.maxY[k0] - lead.minY[k0] + 1;
    }
    int c = x;
    const bool small = kind == BandKind::smallBand;
    for (const bool plainPass : {true, false}) {
        if (small && !plainPass)
            break;
        for (int index : run) {
            const ToothLayoutItem& item = items[size_t(index)];
            if (item.placed || (!small && (item.kind == ToothItemKind::Plain) != plainPass))
                continue;
            const bool both = small ? c != -1 : plainPass;
            int bestK = k0, bestEnd = 0, bestCol = 0, bestRow = 0;
            for (int k = k0; k < k0 + (both ? 2 : 1); ++k) {
                const int col0 = c - item.minX[k] + 1;
                const int rowShift = c == -1 ? 0 : topLine - item.maxY[k];
                const int slide = c == -1 ? 0 : slideSteps_(item.cells[k], {col0, rowShift}, {-1, 0}, c + 1);
                // Last column taken: with c = 49, a model 30 cells wide and a slide of 4, columns
                // 46 to 75 are covered and end is 75.
                const int end = c + item.maxX[k] - item.minX[k] + 1 - slide;
                if (k == k0 || end < bestEnd)
                    bestK = k, bestEnd = end, bestCol = col0 - slide, bestRow = rowShift;
            }
            enterItem_(row, index, useX, uint8_t(bestK - k0), bestCol, bestRow, added);
            row.area += item.area;
            c = bestEnd;
        }
    }
    const int h = turned ? lead.length : lead.depth;
    if (!small) {
        const int n = fillBandGaps_(x + 1, x + length, topLine - h + 1, topLine, row);
        added += n;
        row.area += areaOfLastEntries_(row, n);
    }
    topLine -= h;
    depth -= h;
    return more;
}

// The trial with the largest area wins, the earlier one on a tie. Small bands are a last resort,
// tried when no other way placed a model.
void TeethLayoutJob::fillBlock_(int x, int topLine, int length, int depth, ToothLayoutRow& row, int& added)
{
    added = 0;
    int blockBest = 0;
    ToothLayoutRow best;
    bool anyPlaced = false;
    for (const BandKind way :
         {BandKind::turnedBand, BandKind::band, BandKind::column, BandKind::turnedColumn, BandKind::smallBand}) {
        if (way == BandKind::smallBand && anyPlaced)
            break;
        int wx = x, wt = topLine, wl = length, wd = depth;
        ToothLayoutRow trial;
        trial.topRow = row.topRow;
        trial.depth = row.depth;
        int n = 0;
        while (fillRun_(way, wx, wt, wl, wd, trial, n)) {
        }
        if (way != BandKind::smallBand)
            fillBandGaps_(x + 1, x + length, topLine - depth + 1, topLine, trial);
        const int area = areaOfLastEntries_(trial, int(trial.entries.size()));
        anyPlaced = anyPlaced || !trial.entries.empty();
        // Undoing relies on one stamp per entry and on entries being single items, as index is
        // used without looking at isPair.
        for (const ToothLayoutEntry& e : trial.entries)
            items[size_t(e.index)].placed = 0;
        unstampLast_(int(trial.entries.size()));
        if (area > blockBest) {
            blockBest = area;
            added = int(trial.entries.size());
            best = std::move(trial);
        }
    }
    // Stamps laid before the call go as well. The winner's models are marked placed but not
    // stamped again, so the grid holds no stamp on return.
    clearStamps_();
    for (const ToothLayoutEntry& e : best.entries)
        items[size_t(e.index)].placed = 1;
    row.entries.insert(row.entries.end(), best.entries.begin(), best.entries.end());
    row.footprints.insert(row.footprints.end(), best.footprints.begin(), best.footprints.end());
}
