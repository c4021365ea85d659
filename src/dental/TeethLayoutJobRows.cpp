// Plate rows of the arch layout and the plans that stack them.
#include "dental/TeethLayoutJob.h"

#include "layout/LayoutGrid.h"

void TeethLayoutJob::enterItem_(ToothLayoutRow& row, int index, uint8_t useX, uint8_t orient, int col,
                                int rowShift, int& added)
{
    ToothLayoutItem& item = items[size_t(index)];
    item.placed = 1;
    row.entries.push_back({0, index, useX, orient, col, rowShift});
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

bool TeethLayoutJob::fillPairRowX_(int remainingDepth, ToothLayoutRow& row, int& added)
{
    return fillPairRow_(true, remainingDepth, row, added);
}

bool TeethLayoutJob::fillPairRowY_(int remainingDepth, ToothLayoutRow& row, int& added)
{
    return fillPairRow_(false, remainingDepth, row, added);
}

bool TeethLayoutJob::fillPairRow_(bool useX, int remainingDepth, ToothLayoutRow& row, int& added)
{
    added = 0;
    const std::vector<int>& list = useX ? pairsByDepthX : pairsByDepthY;
    const auto box = [&](int index) { return useX ? pairs[size_t(index)].boxX : pairs[size_t(index)].boxY; };
    size_t p = 0;
    for (; p < list.size(); ++p) {
        const int* b = box(list[p]);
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
    int n = 0;
    fillBlock_(endCol, row.topRow, passLastCol - endCol, row.depth, row, n);
    added += n;
    row.area += areaOfLastEntries_(row, n);
    clearStamps_();
    return stopped;
}

bool TeethLayoutJob::fillArchRow_(int remainingDepth, ToothLayoutRow& row, int& added)
{
    added = 0;
    size_t p = 0;
    for (; p < fullByDepth.size(); ++p) {
        const ToothLayoutItem& item = items[size_t(fullByDepth[p])];
        if (!item.placed && item.depth <= remainingDepth && item.length <= passCols)
            break;
    }
    if (p == fullByDepth.size())
        return false;
    const ToothLayoutItem& lead = items[size_t(fullByDepth[p])];
    enterItem_(row, fullByDepth[p], 1, 0, -lead.minX[0], 0, added);
    row.area += lead.area;
    row.topRow = lead.maxY[0];
    row.depth = lead.maxY[0] - lead.minY[0] + 1;
    int endCol = lead.maxX[0] - lead.minX[0];
    const auto fillGap = [&](GapKind kind, int firstCol, int lastCol, int bottomRow) {
        std::vector<int> profile = kind == GapKind::turnedDown ? profileDown_(firstCol, lastCol, bottomRow, row.topRow)
                                                               : profileUp_(firstCol, lastCol, bottomRow,
                                                                            row.topRow - bottomRow + 1);
        int n = 0;
        fillGaps_(kind, smallByDepth, firstCol, lastCol, bottomRow, row.topRow, profile, 0, row, n);
        added += n;
        row.area += areaOfLastEntries_(row, n);
    };
    fillGap(GapKind::turnedUp, 0, endCol, row.topRow - row.depth + 1);

    bool stopped = false;
    int o = 0;
    for (++p; p < fullByDepth.size(); ++p) {
        const int index = fullByDepth[p];
        const ToothLayoutItem& item = items[size_t(index)];
        if (item.placed)
            continue;
        o = 1 - o;
        const int rowShift = row.topRow - item.maxY[o];
        const int col0 = endCol - item.minX[o] + 1;
        const int slide = slideSteps_(item.cells[o], {col0, rowShift}, {-1, 0}, endCol + 1);
        const int newEnd = endCol + 1 + item.maxX[o] - item.minX[o] - slide;
        if (newEnd > passLastCol) {
            stopped = true;
            break;
        }
        enterItem_(row, index, 1, uint8_t(o), col0 - slide, rowShift, added);
        row.area += item.area;
        const int firstCol = newEnd - (item.maxX[o] - item.minX[o]);
        const int bottomRow = row.topRow - (item.maxY[o] - item.minY[o]);
        fillGap(o == 0 ? GapKind::turnedUp : GapKind::turnedDown, firstCol, newEnd, bottomRow);
        endCol = newEnd;
    }
    int n = 0;
    fillBlock_(endCol, row.topRow, passLastCol - endCol, row.depth, row, n);
    added += n;
    row.area += areaOfLastEntries_(row, n);
    clearStamps_();
    return stopped;
}

bool TeethLayoutJob::fillTurnedArchRow_(int remainingDepth, ToothLayoutRow& row, int& added)
{
    added = 0;
    size_t p = 0;
    for (; p < fullByLength.size(); ++p) {
        const ToothLayoutItem& item = items[size_t(fullByLength[p])];
        if (!item.placed && item.length <= remainingDepth && item.depth <= passCols)
            break;
    }
    if (p == fullByLength.size())
        return false;
    const ToothLayoutItem& lead = items[size_t(fullByLength[p])];
    enterItem_(row, fullByLength[p], 0, 0, -lead.minX[2], 0, added);
    row.area += lead.area;
    row.topRow = lead.maxY[2];
    row.depth = lead.maxY[2] - lead.minY[2] + 1;
    int endCol = lead.maxX[2] - lead.minX[2];
    int left = 0, right = endCol, bottom = row.topRow - row.depth + 1;
    const auto fillGap = [&](int minimum) {
        std::vector<int> profile = profileLeft_(left, right, bottom, row.topRow);
        int n = 0;
        fillGaps_(GapKind::left, smallByDepth, left, right, bottom, row.topRow, profile, minimum, row, n);
        added += n;
        row.area += areaOfLastEntries_(row, n);
    };

    bool stopped = false;
    for (++p; p < fullByLength.size(); ++p) {
        const int index = fullByLength[p];
        const ToothLayoutItem& item = items[size_t(index)];
        if (item.placed)
            continue;
        const int rowShift = row.topRow - item.maxY[2];
        const int col0 = endCol - item.minX[2] + 1;
        const int slide = slideSteps_(item.cells[2], {col0, rowShift}, {-1, 0}, endCol + 1);
        const int newEnd = endCol + 1 + item.maxX[2] - item.minX[2] - slide;
        if (newEnd > passLastCol) {
            stopped = true;
            break;
        }
        // Small models of this gap keep clear of the columns the next arch
        // slid into.
        fillGap(slide);
        left = newEnd - (item.maxX[2] - item.minX[2]);
        right = newEnd;
        bottom = row.topRow - (item.maxY[2] - item.minY[2]);
        enterItem_(row, index, 0, 0, col0 - slide, rowShift, added);
        row.area += item.area;
        endCol = newEnd;
    }
    fillGap(0);
    int n = 0;
    fillBlock_(endCol, row.topRow, passLastCol - endCol, row.depth, row, n);
    added += n;
    row.area += areaOfLastEntries_(row, n);
    clearStamps_();
    return stopped;
}

bool TeethLayoutJob::fillBandRow_(int remainingDepth, ToothLayoutRow& row, int& added)
{
    int x = -1, topLine = 0, length = passCols, depth = remainingDepth;
    const bool more = fillRun_(BandKind::band, x, topLine, length, depth, row, added);
    clearStamps_();
    return more;
}

bool TeethLayoutJob::fillSmallRow_(int remainingDepth, ToothLayoutRow& row, int& added)
{
    int x = -1, topLine = 0, length = passCols, depth = remainingDepth;
    const bool more = fillRun_(BandKind::smallBand, x, topLine, length, depth, row, added);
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
            if (group.first && !plan.keepAll && n < 2)
                continue;
            truncateStack_(stack, plan.keepAll ? n : n - 1, usedDepth, placedArea);
            for (B builder : plan.builders)
                runRepeated_(builder, stack, usedDepth, placedArea);
            if (bestArea < placedArea) {
                bestArea = placedArea;
                rows = stack;
                alongX = passAlongX;
            }
        }
        truncateStack_(stack, 0, usedDepth, placedArea);
    }
}
