// Gap fillers: further models dropped into the ragged space beside a row's
// or band's models, measured as a profile of free cells.
#include "dental/TeethLayoutJob.h"

#include <deque>

#include "layout/LayoutGrid.h"

// Finds free space beside stamped cells and enters models there. The profile functions count free
// cells from an open side to the first occupied one; fillGaps_ runs slidingMinimum_ over such a
// profile to find the deepest window wide enough for a model, lets slideSteps_ push the model
// further in, and lowers the profile there. The caller owns the profile and can hand it to the
// next call, as long as the range of cells stays the same.
std::vector<int> TeethLayoutJob::slidingMinimum_(const std::vector<int>& values, int w)
{
    std::vector<int> out(values.size());
    std::deque<int> window;
    for (int l = 0; l < int(values.size()); ++l) {
        // An older value that is not smaller can never be the minimum again. For 5, 3, 4, 6 and w
        // = 2 the result is 5, 3, 3, 4; the first w - 1 results cover fewer values. w has to be at
        // least 1.
        while (!window.empty() && values[size_t(window.back())] >= values[size_t(l)])
            window.pop_back();
        window.push_back(l);
        while (window.front() < l - w + 1)
            window.pop_front();
        out[size_t(l)] = values[size_t(window.front())];
    }
    return out;
}

std::vector<int> TeethLayoutJob::profileUp_(int firstCol, int lastCol, int bottomRow, int height) const
{
    std::vector<int> profile;
    for (int c = firstCol; c <= lastCol; ++c) {
        int n = 0;
        while (n < height && grid->valueAt(c, bottomRow + n) != TeethLayoutJob::occupiedCell)
            ++n;
        profile.push_back(n);
    }
    return profile;
}

std::vector<int> TeethLayoutJob::profileDown_(int firstCol, int lastCol, int bottomRow, int topRow) const
{
    std::vector<int> profile;
    for (int c = firstCol; c <= lastCol; ++c) {
        int n = 0;
        while (topRow - n >= bottomRow && grid->valueAt(c, topRow - n) != TeethLayoutJob::occupiedCell)
            ++n;
        profile.push_back(n);
    }
    return profile;
}

// One entry per row, beginning with bottomRow, where the other two give one per column.
std::vector<int> TeethLayoutJob::profileLeft_(int firstCol, int lastCol, int bottomRow, int topRow) const
{
    std::vector<int> profile;
    for (int r = bottomRow; r <= topRow; ++r) {
        int n = 0;
        while (lastCol - n >= firstCol && grid->valueAt(lastCol - n, r) != TeethLayoutJob::occupiedCell)
            ++n;
        profile.push_back(n);
    }
    return profile;
}

void TeethLayoutJob::fillGaps_(GapKind kind, const std::vector<int>& list, int firstCol, int lastCol, int bottomRow,
                               int topRow, std::vector<int>& profile, int minimum, ToothLayoutRow& row, int& added)
{
    added = 0;
    const bool turned = kind == GapKind::turnedUp || kind == GapKind::turnedDown;
    const int k0 = turned ? 2 : 0;
    for (int index : list) {
        ToothLayoutItem& item = items[size_t(index)];
        if (item.placed)
            continue;
        // w is measured along the profile and d into it, so the kind decides which of them is the
        // length.
        const int w = kind == GapKind::up ? item.length : item.depth;
        const int d = kind == GapKind::up ? item.depth : item.length;
        const std::vector<int> m = slidingMinimum_(profile, w);
        // Starting at d - 1 admits windows with at least d free cells. Among equals the first is
        // kept, and e is its last index.
        int best = d - 1, e = -1;
        for (int j = w - 1; j < int(m.size()); ++j)
            if (m[size_t(j)] > best)
                best = m[size_t(j)], e = j;
        if (e < 0)
            continue;
        // Room beyond the window's minimum: for the upward kinds with 100 rows, best = 60 and d =
        // 20, the model starts on the rows 40 to 59 above bottomRow and may slide up 40 more into
        // hollows.
        const int steps = kind == GapKind::left ? (lastCol - firstCol + 1) - best : (topRow - bottomRow + 1) - best;
        int col[2], rowAt[2], slide[2];
        for (int g = 0; g < 2; ++g) {
            const int k = k0 + g;
            switch (kind) {
            case GapKind::up:
            case GapKind::turnedUp:
                col[g] = firstCol + e - item.maxX[k];
                rowAt[g] = bottomRow + best - d - item.minY[k];
                slide[g] = slideSteps_(item.cells[k], {col[g], rowAt[g]}, {0, 1}, steps);
                break;
            case GapKind::turnedDown:
                col[g] = firstCol + e - item.maxX[k];
                rowAt[g] = topRow - best + d - item.maxY[k];
                slide[g] = slideSteps_(item.cells[k], {col[g], rowAt[g]}, {0, -1}, steps);
                break;
            case GapKind::left:
                col[g] = lastCol - best + d - item.maxX[k];
                rowAt[g] = bottomRow + e - item.maxY[k];
                slide[g] = slideSteps_(item.cells[k], {col[g], rowAt[g]}, {-1, 0}, steps);
                break;
            }
        }
        // The list that can be pushed further; the second one on a tie.
        const int g = slide[0] <= slide[1] ? 1 : 0;
        // Cells still free on the open side: best 60, d 20 and a slide of 5 leave 45. For the left
        // kind, a model that would leave fewer than minimum is passed over.
        const int remaining = best - d + slide[g];
        if (kind == GapKind::left && remaining < minimum)
            continue;
        int entryCol = col[g], entryRow = rowAt[g];
        if (kind == GapKind::left)
            entryCol -= slide[g];
        else if (kind == GapKind::turnedDown)
            entryRow -= slide[g];
        else
            entryRow += slide[g];
        enterItem_(row, index, turned ? 0 : 1, uint8_t(g), entryCol, entryRow, added);
        for (int j = e - w + 1; j <= e; ++j)
            profile[size_t(j)] = remaining;
    }
}
