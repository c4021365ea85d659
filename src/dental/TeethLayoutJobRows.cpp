// Plate rows of the arch layout and the plans that stack them.
#include "dental/TeethLayoutJob.h"

#include "layout/LayoutGrid.h"

// Flags the model placed so later searches skip it, then records and stamps it. row.area is left
// to the caller; enterArch_ adds it.
void TeethLayoutJob::enterItem_(ToothLayoutRow& row, int index, uint8_t useX, uint8_t orient, int col,
                                int rowShift, int& added)
{
    ToothLayoutItem& item = items[size_t(index)];
    item.placed = 1;
    row.entries.push_back({0, index, useX, orient, col, rowShift});
    // With useX the orientations are cells[0] and cells[1], without it they start at cells[2], the
    // o = 2 that startArchRow_ measures.
    row.appendShiftedCells(item.cells[useX ? orient : 2 + orient], col, rowShift);
    stampCells_(row.footprints.back());
    ++added;
}

void TeethLayoutJob::enterPair_(ToothLayoutRow& row, int index, bool useX, int col, int rowShift, int& added)
{
    ArchPair& pair = pairs[size_t(index)];
    setPairPlaced_(pair, 1);
    row.entries.push_back({1, index, uint8_t(useX ? 1 : 0), 0, col, rowShift});
    row.appendShiftedCells(useX ? pair.cellsX : pair.cellsY, col, rowShift);
    stampCells_(row.footprints.back());
    row.area += pair.area;
    ++added;
}

void TeethLayoutJob::enterArch_(ToothLayoutRow& row, int index, uint8_t useX, uint8_t orient,
                                const ArchPlace& place, int& added)
{
    enterItem_(row, index, useX, orient, place.col, place.rowShift, added);
    row.area += items[size_t(index)].area;
}

// Books the n entries a fill has just appended. The area is read from the end of the row, so this
// must run before anything else is entered.
void TeethLayoutJob::countEntered_(ToothLayoutRow& row, int n, int& added) const
{
    added += n;
    row.area += areaOfLastEntries_(row, n);
}

// Offers the columns right of endCol to further models, then drops the stamps. The next row starts
// again at column 0, where stamps left behind would count against it.
void TeethLayoutJob::closeRow_(int endCol, ToothLayoutRow& row, int& added)
{
    int n = 0;
    fillBlock_(endCol, row.topRow, passLastCol - endCol, row.depth, row, n);
    countEntered_(row, n, added);
    clearStamps_();
}

// Makes the first unplaced arch that fits the row's lead and returns its position, so the caller
// can go on after it. When none fits it returns list.size() and leaves row, endCol and added
// untouched.
size_t TeethLayoutJob::startArchRow_(const std::vector<int>& list, bool turned, int remainingDepth,
                                     ToothLayoutRow& row, int& endCol, int& added)
{
    size_t p = 0;
    for (; p < list.size(); ++p) {
        const ToothLayoutItem& item = items[size_t(list[p])];
        const int across = turned ? item.length : item.depth;
        const int along = turned ? item.depth : item.length;
        if (!item.placed && across <= remainingDepth && along <= passCols)
            break;
    }
    if (p == list.size())
        return p;
    const int o = turned ? 2 : 0;
    const ToothLayoutItem& lead = items[size_t(list[p])];
    // The shift puts the left edge on column 0: with minX -12 and maxX 30 the arch moves by 12,
    // covers columns 0 to 42, and endCol becomes 42.
    enterArch_(row, list[p], turned ? 0 : 1, 0, {-lead.minX[o], 0, 0, 0}, added);
    row.topRow = lead.maxY[o];
    row.depth = lead.maxY[o] - lead.minY[o] + 1;
    endCol = lead.maxX[o] - lead.minX[o];
    return p;
}

// Only computes a place; nothing is entered. Tops are aligned, and the arch starts just past
// endCol before sliding left. With endCol 42, minX -10 and maxX 20, col0 is 53; a slide of 5 gives
// col 48, columns 38 to 68 and newEnd 68.
TeethLayoutJob::ArchPlace TeethLayoutJob::nextArchPlace_(const ToothLayoutItem& item, int o, int topRow,
                                                         int endCol) const
{
    ArchPlace place;
    place.rowShift = topRow - item.maxY[o];
    const int col0 = endCol - item.minX[o] + 1;
    place.slide = slideSteps_(item.cells[o], {col0, place.rowShift}, {-1, 0}, endCol + 1);
    place.col = col0 - place.slide;
    place.newEnd = endCol + 1 + item.maxX[o] - item.minX[o] - place.slide;
    return place;
}

bool TeethLayoutJob::fillPairRowX_(int remainingDepth, ToothLayoutRow& row, int& added)
{
    return fillPairRow_(true, remainingDepth, row, added);
}

bool TeethLayoutJob::fillPairRowY_(int remainingDepth, ToothLayoutRow& row, int& added)
{
    return fillPairRow_(false, remainingDepth, row, added);
}

// Returns true when the row was full with a pair left over, so another such row is worth trying.
// False means the list ran out, or that no pair could lead, and then added is 0.
bool TeethLayoutJob::fillPairRow_(bool useX, int remainingDepth, ToothLayoutRow& row, int& added)
{
    // runRepeated_ keeps one counter over all its calls, so an old count would make an empty last
    // row look filled.
    added = 0;
    const std::vector<int>& list = useX ? pairsByDepthX : pairsByDepthY;
    const auto box = [&](int index) { return useX ? pairs[size_t(index)].boxX : pairs[size_t(index)].boxY; };
    size_t p = 0;
    for (; p < list.size(); ++p) {
        const int* b = box(list[p]);
        // Box limits are inclusive: the depth is b[3] - b[2] + 1, hence the bare < against
        // remainingDepth.
        if (!pairs[size_t(list[p])].placed && b[3] - b[2] < remainingDepth && b[1] - b[0] + 1 <= passCols)
            break;
    }
    if (p == list.size())
        return false;
    const int* lead = box(list[p]);
    enterPair_(row, list[p], useX, -lead[0], 0, added);
    row.topRow = lead[3];
    row.depth = lead[3] - lead[2] + 1;
    int endCol = lead[1] - lead[0];
    bool stopped = false;
    // Later pairs are not tested against remainingDepth, so the list must run from the deepest
    // down for the lead's depth to cover them.
    for (++p; p < list.size(); ++p) {
        if (pairs[size_t(list[p])].placed)
            continue;
        const int* b = box(list[p]);
        const int newEnd = endCol + b[1] - b[0] + 1;
        if (newEnd > passLastCol) {
            stopped = true;
            break;
        }
        enterPair_(row, list[p], useX, endCol - b[0] + 1, row.topRow - b[3], added);
        endCol = newEnd;
    }
    closeRow_(endCol, row, added);
    return stopped;
}

bool TeethLayoutJob::fillArchRow_(int remainingDepth, ToothLayoutRow& row, int& added)
{
    added = 0;
    int endCol = 0;
    size_t p = startArchRow_(fullByDepth, false, remainingDepth, row, endCol, added);
    if (p == fullByDepth.size())
        return false;
    const auto fillGap = [&](GapKind kind, int firstCol, int lastCol, int bottomRow) {
        std::vector<int> profile = kind == GapKind::turnedDown ? profileDown_(firstCol, lastCol, bottomRow, row.topRow)
                                                               : profileUp_(firstCol, lastCol, bottomRow,
                                                                            row.topRow - bottomRow + 1);
        // A count of its own, because countEntered_ needs the entries of this fill alone.
        int n = 0;
        fillGaps_(kind, smallByDepth, firstCol, lastCol, bottomRow, row.topRow, profile, 0, row, n);
        countEntered_(row, n, added);
    };
    fillGap(GapKind::turnedUp, 0, endCol, row.topRow - row.depth + 1);

    bool stopped = false;
    int o = 0;
    for (++p; p < fullByDepth.size(); ++p) {
        const int index = fullByDepth[p];
        const ToothLayoutItem& item = items[size_t(index)];
        if (item.placed)
            continue;
        // Flips only for arches that are not skipped, so neighbours in the row differ in
        // orientation.
        o = 1 - o;
        const ArchPlace place = nextArchPlace_(item, o, row.topRow, endCol);
        const int newEnd = place.newEnd;
        if (newEnd > passLastCol) {
            stopped = true;
            break;
        }
        enterArch_(row, index, 1, uint8_t(o), place, added);
        // The gap is bounded by this arch's own box, which can be shallower than the row and,
        // after a slide, begins at or before the old endCol.
        const int firstCol = newEnd - (item.maxX[o] - item.minX[o]);
        const int bottomRow = row.topRow - (item.maxY[o] - item.minY[o]);
        fillGap(o == 0 ? GapKind::turnedUp : GapKind::turnedDown, firstCol, newEnd, bottomRow);
        endCol = newEnd;
    }
    closeRow_(endCol, row, added);
    return stopped;
}

// Every arch here has the same orientation, and each gap is filled one step late, once the slide
// of the next arch is known. left, right and bottom hold the box of the arch whose gap is still
// open.
bool TeethLayoutJob::fillTurnedArchRow_(int remainingDepth, ToothLayoutRow& row, int& added)
{
    added = 0;
    int endCol = 0;
    size_t p = startArchRow_(fullByLength, true, remainingDepth, row, endCol, added);
    if (p == fullByLength.size())
        return false;
    int left = 0, right = endCol, bottom = row.topRow - row.depth + 1;
    const auto fillGap = [&](int minimum) {
        std::vector<int> profile = profileLeft_(left, right, bottom, row.topRow);
        int n = 0;
        fillGaps_(GapKind::left, smallByDepth, left, right, bottom, row.topRow, profile, minimum, row, n);
        countEntered_(row, n, added);
    };

    bool stopped = false;
    for (++p; p < fullByLength.size(); ++p) {
        const int index = fullByLength[p];
        const ToothLayoutItem& item = items[size_t(index)];
        if (item.placed)
            continue;
        const ArchPlace place = nextArchPlace_(item, 2, row.topRow, endCol);
        const int newEnd = place.newEnd;
        // Leaves before the fill, so the last arch's gap is filled below with minimum 0 instead of
        // the slide of an arch that is not entered.
        if (newEnd > passLastCol) {
            stopped = true;
            break;
        }
        // Small models of this gap keep clear of the columns the next arch
        // slid into.
        fillGap(place.slide);
        left = newEnd - (item.maxX[2] - item.minX[2]);
        right = newEnd;
        bottom = row.topRow - (item.maxY[2] - item.minY[2]);
        enterArch_(row, index, 0, 0, place, added);
        endCol = newEnd;
    }
    fillGap(0);
    closeRow_(endCol, row, added);
    return stopped;
}

bool TeethLayoutJob::fillBandRow_(int remainingDepth, ToothLayoutRow& row, int& added)
{
    return fillRunRow_(BandKind::band, remainingDepth, row, added);
}

bool TeethLayoutJob::fillSmallRow_(int remainingDepth, ToothLayoutRow& row, int& added)
{
    return fillRunRow_(BandKind::smallBand, remainingDepth, row, added);
}

// Gives the run the full pass width and remaining depth. It does not end in closeRow_, so it
// clears the stamps itself.
bool TeethLayoutJob::fillRunRow_(BandKind kind, int remainingDepth, ToothLayoutRow& row, int& added)
{
    int x = -1, topLine = 0, length = passCols, depth = remainingDepth;
    const bool more = fillRun_(kind, x, topLine, length, depth, row, added);
    clearStamps_();
    return more;
}

void TeethLayoutJob::runRepeated_(RowBuilder builder, std::vector<ToothLayoutRow>& stack, int& usedDepth,
                                  int& placedArea)
{
    int added = 0;
    stack.emplace_back();
    while ((this->*builder)(passRows - usedDepth, stack.back(), added)) {
        usedDepth += stack.back().depth;
        placedArea += stack.back().area;
        stack.emplace_back();
    }
    // A builder also returns false after filling a last row that used up its list; added tells
    // that row from an empty one, which is dropped.
    if (added > 0) {
        usedDepth += stack.back().depth;
        placedArea += stack.back().area;
    } else {
        stack.pop_back();
    }
}

void TeethLayoutJob::unplaceEntry_(const ToothLayoutEntry& entry)
{
    if (entry.isPair)
        setPairPlaced_(pairs[size_t(entry.index)], 0);
    else
        items[size_t(entry.index)].placed = 0;
}

// Frees the models of the removed rows and gives back their depth and area, so the placed flags
// and both totals keep matching the stack.
void TeethLayoutJob::truncateStack_(std::vector<ToothLayoutRow>& stack, size_t keep, int& usedDepth,
                                    int& placedArea)
{
    while (stack.size() > keep) {
        for (const ToothLayoutEntry& e : stack.back().entries)
            unplaceEntry_(e);
        usedDepth -= stack.back().depth;
        placedArea -= stack.back().area;
        stack.pop_back();
    }
}

// Tries each group's opening rows with several fillings and keeps the largest area in rows.
// bestArea comes from the caller, so a pass replaces an earlier result only by beating it.
void TeethLayoutJob::layoutPass_(int& bestArea, bool passAlongX)
{
    using B = RowBuilder;
    const B arch = &TeethLayoutJob::fillArchRow_, turned = &TeethLayoutJob::fillTurnedArchRow_,
            band = &TeethLayoutJob::fillBandRow_, small = &TeethLayoutJob::fillSmallRow_;
    struct Plan
    {
        bool keepAll;
        std::vector<B> builders;
    };
    struct Group
    {
        B first; // null: the group runs only while nothing was placed
        std::vector<Plan> plans;
    };
    // Within a group the keepAll plan must come first: once a plan has cut the stack to n - 1
    // rows, the last opening row is gone.
    const std::vector<Group> groups = {
        {&TeethLayoutJob::fillPairRowY_, {{true, {arch, band, small}}, {false, {turned, band, small}}, {false, {arch, band, small}}}},
        {&TeethLayoutJob::fillPairRowX_, {{true, {arch, band, small}}, {false, {turned, band, small}}, {false, {arch, band, small}}}},
        {turned, {{true, {arch, band, small}}, {false, {arch, band, small}}}},
        {arch, {{true, {band, small}}, {false, {turned, band, small}}}},
        {nullptr, {{true, {band, small}}}},
        {nullptr, {{true, {small}}}},
    };
    std::vector<ToothLayoutRow> stack;
    for (const Group& group : groups) {
        int usedDepth = 0, placedArea = 0;
        size_t n = 0;
        if (group.first) {
            runRepeated_(group.first, stack, usedDepth, placedArea);
            n = stack.size();
            if (n == 0)
                continue;
        } else if (!rows.empty()) {
            continue;
        }
        for (const Plan& plan : group.plans) {
            // With a single opening row, dropping it would leave none of the group's own kind.
            if (group.first && !plan.keepAll && n < 2)
                continue;
            // This also removes the previous plan's rows. With n = 3, the keepAll plan builds on
            // three opening rows and the others on two, with the third row's models free again.
            truncateStack_(stack, plan.keepAll ? n : n - 1, usedDepth, placedArea);
            for (B builder : plan.builders)
                runRepeated_(builder, stack, usedDepth, placedArea);
            // On a tie the earlier plan stays. rows takes a copy because the stack is cut again
            // afterwards.
            if (bestArea < placedArea) {
                bestArea = placedArea;
                rows = stack;
                alongX = passAlongX;
            }
        }
        // Frees every model for the next group; the result lives in rows, not in the placed flags.
        truncateStack_(stack, 0, usedDepth, placedArea);
    }
}
