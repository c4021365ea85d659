/*
 * Turns the dark strokes of a picture into polylines, in stages that share one flat cell grid with
 * a light frame. The pixels are thresholded and one seed is found for each connected group. Each
 * group is then thinned in place by passes of flood fill and removal, steered by a 256-entry
 * lookup table, and what remains is walked from its end points. The seeds are collected before the
 * first thinning, because thinning erases cells.
 */
#include "picture/SkeletonLines.h"

#include <QHash>
#include <QSet>

#include <cmath>

#include "core/ImageFilters.h"
#include "picture/PictureLog.h"

namespace {
// Directions clockwise from up-left: 0 up-left, 1 up, 2 up-right, 3 right,
// 4 down-right, 5 down, 6 down-left, 7 left.
constexpr int kDx[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
constexpr int kDy[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
// The order the removal walk looks at the neighbours.
constexpr int kWalkOrder[8] = {4, 3, 5, 2, 6, 1, 7, 0};


// The index wraps, so callers may run past 7: j = 9 reads direction 1.
bool bit(int code, int j)
{
    return (code >> (j & 7)) & 1;
}

// Dark neighbours in two groups with a light edge neighbour between them on
// both sides: removing the centre would split the stroke.
bool separatesGroups(int code)
{
    // Odd directions are the edge neighbours. With left and right dark (code 136), direction 5 is
    // light on one side and 1 on the other, so the centre holds the two together. With up and
    // right dark (code 10), just corner 2 lies between them; they touch without the centre, and
    // the answer is false.
    for (int j = 0; j < 8; ++j) {
        if (!bit(code, j))
            continue;
        for (int k = j + 2; k < 8; ++k) {
            if (!bit(code, k))
                continue;
            bool between = false, around = false;
            for (int l = j + 1; l < k; ++l)
                between = between || (l % 2 == 1 && !bit(code, l));
            for (int l = k + 1; l < j + 8; ++l)
                around = around || (l % 2 == 1 && !bit(code, l));
            if (between && around)
                return true;
        }
    }
    return false;
}

// Index arithmetic without range checks. It relies on the light frame: a dark cell does not lie on
// the border, so its eight neighbours exist.
struct Grid
{
    std::vector<int>& cells;
    int width;
    bool dark(int index) const { return cells[size_t(index)] == 0; }
    int neighbour(int index, int direction) const { return index + kDy[direction] * width + kDx[direction]; }
};
} // namespace

std::array<bool, 256> thinningKeepTable()
{
    std::array<bool, 256> keep{};
    for (int code = 0; code < 256; ++code) {
        int set = 0;
        for (int j = 0; j < 8; ++j)
            set += bit(code, j);
        bool twoApart = false;
        if (set == 6)
            for (int j = 0; j < 8; ++j)
                twoApart = twoApart || (!bit(code, j) && !bit(code, j + 2));
        // A pixel stays when it is alone or an end (at most one dark neighbour), when at most one
        // neighbour is light, when exactly two are light and stand two directions apart, or when
        // it joins groups. Code 250, with directions 0 and 2 light, falls under the third rule.
        keep[size_t(code)] = set <= 1 || set >= 7 || twoApart || separatesGroups(code);
    }
    return keep;
}

void thinAndTraceGroup(std::vector<int>& cells, int width, int seedX, int seedY, const std::array<bool, 256>& keep,
                       QVector<TracedContour>& lines, QPointF offset)
{
    const Grid grid{cells, width};
    QHash<int, bool> skeleton;
    int seed = seedY * width + seedX;
    bool changed = true;
    // A pass floods the group, lists the cells the table lets go and then removes them. The loop
    // ends after a pass without a removal by the table, and the skeleton that pass built is the
    // one traced below.
    while (changed) {
        changed = false;
        skeleton.clear();
        QVector<int> frontier{seed};
        QVector<int> candidates;
        QSet<int> isCandidate;
        for (int i = 0; i < frontier.size(); ++i) {
            const int at = frontier[i];
            // Several neighbours can queue the same cell before it is visited.
            if (skeleton.contains(at))
                continue;
            skeleton.insert(at, true);
            int code = 0;
            for (int d = 0; d < 8; ++d) {
                const int next = grid.neighbour(at, d);
                if (!grid.dark(next))
                    continue;
                code |= 1 << d;
                if (!skeleton.contains(next))
                    frontier.append(next);
            }
            if (!keep[size_t(code)]) {
                candidates.append(at);
                isCandidate.insert(at);
            }
        }
        // The codes from the flood go out of date with the first removal, so the code is worked
        // out again from the live grid before a cell goes. Otherwise both sides of a
        // two-pixel-wide stroke could vanish in one pass.
        for (int start : qAsConst(candidates)) {
            int at = start;
            while (at >= 0 && grid.dark(at)) {
                int code = 0, count = 0, first = -1, nextCandidate = -1;
                for (int d : kWalkOrder) {
                    const int next = grid.neighbour(at, d);
                    if (!grid.dark(next))
                        continue;
                    code |= 1 << d;
                    ++count;
                    if (first < 0)
                        first = next;
                    if (nextCandidate < 0 && isCandidate.contains(next))
                        nextCandidate = next;
                }
                bool remove = !keep[size_t(code)];
                if (!remove && count == 1) {
                    // A spur's end beside a junction goes.
                    int around = 0;
                    // The count includes the cell being judged, so 3 means its neighbour has at
                    // least two other dark neighbours.
                    for (int d = 0; d < 8; ++d)
                        around += grid.dark(grid.neighbour(first, d)) ? 1 : 0;
                    remove = around >= 3;
                }
                if (!remove)
                    break;
                // Pruning a spur does not by itself ask for another pass.
                if (!keep[size_t(code)] && count > 1)
                    changed = true;
                cells[size_t(at)] = 1;
                skeleton[at] = false;
                // Going on to a neighbouring candidate peels along the stroke's edge; when there
                // is none, the next entry of the list starts a new walk.
                at = nextCandidate >= 0 && grid.dark(nextCandidate) ? nextCandidate : -1;
            }
        }
        // The old seed may be gone, and the next flood has to start on a dark cell.
        for (auto it = skeleton.cbegin(); it != skeleton.cend(); ++it)
            if (it.value()) {
                seed = it.key();
                break;
            }
    }

    // Walk the skeleton from each end point.
    const QHash<int, bool> snapshot = skeleton;
    auto liveNeighbours = [&](int at) {
        int n = 0;
        for (int d = 0; d < 8; ++d)
            n += skeleton.value(grid.neighbour(at, d), false) ? 1 : 0;
        return n;
    };
    // The walks clear cells in skeleton while this loop runs over the copy. Neighbours are counted
    // afresh, so a plain line walked from one end is not walked again from the other. A lone pixel
    // has no neighbour and gives no line.
    for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
        if (!it.value() || !skeleton.value(it.key(), false) || liveNeighbours(it.key()) != 1)
            continue;
        TracedContour line;
        int at = it.key();
        int back = -1;
        for (;;) {
            // The offset already undoes the grid's border.
            line.points.append(QPointF(std::trunc(at % width + offset.x()), std::trunc(at / width + offset.y())));
            int counted = 0, next = -1;
            for (int step : {4, 3, 5, 2, 6, 1, 7, 0}) {
                // Directions are taken relative to the way back: step 4 is straight on, the
                // following ones turn more and more, and step 0 is the way back. Coming from the
                // left (back 7), step 4 gives (7 + 4) % 8 = 3, to the right.
                const int d = back < 0 ? step : (back + step) % 8;
                if (d == back)
                    continue;
                const int candidate = grid.neighbour(at, d);
                if (!skeleton.value(candidate, false))
                    continue;
                ++counted;
                if (next < 0) {
                    next = candidate;
                    back = (d + 4) % 8; // later tries of this scan turn from here
                }
            }
            // A cell with two or more ways on stays live, so that a walk from another end point
            // can still pass through the junction.
            if (counted < 2)
                skeleton[at] = false;
            if (counted == 0)
                break;
            at = next;
        }
        lines.append(line);
    }
}

void imageToSkeletonLines(const QImage& image, QVector<TracedContour>& lines, int threshold, QPointF offset)
{
    const int w = image.width(), h = image.height();
    // The frame puts pixel (x, y) into cell (x + 1, y + 1), which the offset passed on below takes
    // back: pixel (4, 2) sits in column 5, and with a zero offset its x comes out as 5 - 1 = 4.
    const int width = w + 2, height = h + 2;
    std::vector<int> cells(size_t(width) * size_t(height), 1);
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < w; ++x)
            cells[size_t((y + 1) * width + x + 1)] = greyOfPixel(row[x]) >= threshold ? 1 : 0;
    }
    const std::array<bool, 256> keep = thinningKeepTable();

    std::vector<char> visited(cells.size(), 0);
    QVector<int> seeds;
    for (int y = 1; y <= h; ++y)
        for (int x = 1; x <= w; ++x) {
            const int start = y * width + x;
            if (cells[size_t(start)] != 0 || visited[size_t(start)])
                continue;
            seeds.append(start);
            QVector<int> fill{start};
            // Marked when queued, not when taken out, so that a cell enters the list once.
            visited[size_t(start)] = 1;
            for (int i = 0; i < fill.size(); ++i)
                for (int d = 0; d < 8; ++d) {
                    const int next = fill[i] + kDy[d] * width + kDx[d];
                    if (cells[size_t(next)] == 0 && !visited[size_t(next)]) {
                        visited[size_t(next)] = 1;
                        fill.append(next);
                    }
                }
        }
    qCDebug(pictureLog) << "==group.size()" << seeds.size();
    // Groups do not touch, even at corners, so thinning one leaves the others' cells alone and a
    // later seed is still dark when its turn comes.
    for (int seed : qAsConst(seeds))
        thinAndTraceGroup(cells, width, seed % width, seed / width, keep, lines, offset - QPointF(1, 1));
}
