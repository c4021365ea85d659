/*
 * Turns a picture into nested outlines by peeling a grid of 0 and 1 cells from the outside.
 * imageToContours frames the grid with removed cells and runs traceContourPass with alternating
 * values until a pass finds nothing. Each pass counts the boundary edges that end at every corner,
 * lets followBoundary use up these counts while it walks the outlines, and then removes the
 * regions, which exposes those of the other value. Corner (x, y) is the top-left corner of cell
 * (x, y), so the corner grid is one larger than the cell grid each way.
 */
#include "core/ContourTracer.h"

#include "core/ImageFilters.h"

#include <cstdlib>
#include <vector>

namespace {

const int kRemoved = -1;

// Corner steps and cell neighbours share one order: left, up, right, down.
const int kStepX[4] = {-1, 0, 1, 0};
// Opposite directions are two apart, which (taken + 2) % 4 relies on; the edge tables are indexed
// in the same order.
const int kStepY[4] = {0, -1, 0, 1};


// Corner counts of the edges between cells of value v and removed cells;
// collects the cells that touch a removed cell as seeds of the removal.
std::vector<int> countBoundaryCorners(const std::vector<int>& cells, int width, int height, int v,
                                      std::vector<int>& seeds)
{
    const int cornerWidth = width + 1;
    std::vector<int> counts(size_t(cornerWidth) * size_t(height + 1), 0);
    // The two corners of the edge towards each neighbour, as offsets.
    const int edgeA[4][2] = {{0, 0}, {0, 0}, {1, 0}, {0, 1}};
    const int edgeB[4][2] = {{0, 1}, {1, 0}, {1, 1}, {1, 1}};
    // The outermost cells are the removed frame; skipping them keeps every neighbour index inside
    // the grid.
    for (int y = 1; y < height - 1; ++y)
        for (int x = 1; x < width - 1; ++x) {
            if (cells[size_t(y) * width + x] != v)
                continue;
            bool seeded = false;
            for (int d = 0; d < 4; ++d) {
                if (cells[size_t(y + kStepY[d]) * width + x + kStepX[d]] != kRemoved)
                    continue;
                // A cell can have several removed neighbours but becomes a seed only once.
                if (!seeded) {
                    seeds.push_back(y * width + x);
                    seeded = true;
                }
                // A corner ends up with the number of boundary edges that end there: 2 on a plain
                // outline, 4 where two cells of value v touch only diagonally.
                ++counts[size_t(y + edgeA[d][1]) * cornerWidth + x + edgeA[d][0]];
                ++counts[size_t(y + edgeB[d][1]) * cornerWidth + x + edgeB[d][0]];
            }
        }
    return counts;
}

// Follows one boundary from its top-left corner, preferring a left turn, then
// straight on, then right, then back, and records the corners where it turns.
QVector<QPoint> followBoundary(std::vector<int>& counts, int cornerWidth, int cornerHeight,
                               QPoint start)
{
    QVector<QPoint> recorded;
    auto countAt = [&](QPoint p) -> int& { return counts[size_t(p.y()) * cornerWidth + p.x()]; };
    auto inside = [&](QPoint p) {
        return p.x() >= 0 && p.y() >= 0 && p.x() < cornerWidth && p.y() < cornerHeight;
    };
    QPoint current = start;
    QPoint previous = start;
    // Direction from which the current corner was reached; 0 treats the start as entered from the
    // left.
    int back = 0;
    int lastRecorded = 0;
    bool firstStep = true;
    for (;;) {
        if (countAt(current) == 0) {
            // The last turn is still pending when the walk is back at its start: around the single
            // cell (1, 1) it has recorded (1, 1), (2, 1) and (2, 2), and (1, 2) is added here.
            if (back != lastRecorded)
                recorded.append(previous);
            break;
        }
        // Leaving a corner uses up one edge end and arriving uses another, so a start with count 2
        // is at 0 on return, which ends the walk.
        --countAt(current);
        if (firstStep) {
            recorded.append(current);
            back = lastRecorded = 0;
            firstStep = false;
        } else if (back != lastRecorded) {
            // A turn shows only after the step beyond it, so the corner to record is the previous
            // one.
            recorded.append(previous);
            lastRecorded = back;
        }
        int taken = -1;
        for (int j = 0; j < 4 && taken < 0; ++j) {
            // When moving right, back is 0 and the directions are tried in the order up, right,
            // down, left.
            const int d = (back + 1 + j) % 4;
            const QPoint next(current.x() + kStepX[d], current.y() + kStepY[d]);
            if (inside(next) && countAt(next) > 0)
                taken = d;
        }
        if (taken < 0)
            break;
        previous = current;
        current = QPoint(current.x() + kStepX[taken], current.y() + kStepY[taken]);
        --countAt(current);
        back = (taken + 2) % 4;
    }
    if (!recorded.isEmpty() && recorded.last() != recorded.first())
        recorded.append(recorded.first());
    return recorded;
}

// Breadth-first removal of every region of value v reached from the seeds.
void removeRegions(std::vector<int>& cells, int width, int v, std::vector<int>& seeds)
{
    // The seed list doubles as the queue and grows inside the loop, so it is walked by index;
    // push_back can invalidate iterators.
    for (size_t i = 0; i < seeds.size(); ++i) {
        const int cell = seeds[i];
        if (cells[size_t(cell)] == kRemoved)
            continue;
        cells[size_t(cell)] = kRemoved;
        // No bounds test is needed: the frame holds -1, never v, so the search cannot enter it.
        const int neighbours[4] = {cell - 1, cell - width, cell + 1, cell + width};
        for (int n : neighbours)
            if (cells[size_t(n)] == v)
                seeds.push_back(n);
    }
}

} // namespace

// For the corners (5, 2), (5, 3), (9, 3) the middle one touches a one-pixel edge and is replaced
// by (5, 2.5) and (7, 3).
void cornersToPoints(const QVector<QPoint>& corners, QVector<QPointF>& points, QPointF offset)
{
    points.clear();
    const int n = corners.size();
    for (int i = 0; i < n; ++i) {
        const QPoint p = corners[i];
        const QPoint prev = corners[(i - 1 + n) % n];
        const QPoint next = corners[(i + 1) % n];
        const bool shortEdge = std::abs(p.x() - prev.x()) == 1 || std::abs(p.y() - prev.y()) == 1 ||
                               std::abs(next.x() - p.x()) == 1 || std::abs(next.y() - p.y()) == 1;
        if (!shortEdge) {
            points.append(QPointF(p) + offset);
            continue;
        }
        const QPointF before = (QPointF(prev) + QPointF(p)) * 0.5 + offset;
        // Two cut corners in a row share the midpoint of the edge between them, which is stored
        // once.
        if (points.isEmpty() || points.last() != before)
            points.append(before);
        points.append((QPointF(p) + QPointF(next)) * 0.5 + offset);
    }
    if (!points.isEmpty() && points.first() != points.last())
        points.append(points.first());
}

bool traceContourPass(std::vector<int>& cells, int width, int height, int v,
                      QVector<TracedContour>& contours, QPointF offset)
{
    std::vector<int> seeds;
    std::vector<int> counts = countBoundaryCorners(cells, width, height, v, seeds);
    if (seeds.empty())
        return false;
    const int cornerWidth = width + 1;
    const int cornerHeight = height + 1;
    for (int y = 0; y < cornerHeight; ++y)
        for (int x = 0; x < cornerWidth; ++x) {
            if (counts[size_t(y) * cornerWidth + x] <= 0)
                continue;
            const QVector<QPoint> corners =
                followBoundary(counts, cornerWidth, cornerHeight, QPoint(x, y));
            // The list repeats its first corner, so three entries hold at most two distinct
            // corners and enclose no area.
            if (corners.size() <= 3)
                continue;
            TracedContour contour;
            contour.value = v;
            // The picture starts at cell (2, 2), so subtracting 2 puts its top-left corner at the
            // offset.
            cornersToPoints(corners, contour.points, offset - QPointF(2, 2));
            contours.append(contour);
        }
    // The counts above needed these cells in place; once they are gone, their neighbours of value
    // 1 - v border on removed cells.
    removeRegions(cells, width, v, seeds);
    return true;
}

void imageToContours(const QImage& image, QVector<TracedContour>& contours, int threshold,
                     QPointF offset)
{
    const int w = image.width();
    const int h = image.height();
    const int width = w + 4;
    const int height = h + 4;
    std::vector<int> cells(size_t(width) * size_t(height), 0);
    // RGB32 stores each pixel as one QRgb, which the cast of the scan line depends on.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < w; ++x)
            cells[size_t(y + 2) * width + x + 2] = greyOfPixel(line[x]) >= threshold ? 1 : 0;
    }
    // The margin gets the value of the top-left pixel, so the first pass traces only the rectangle
    // around the margin: (-1, -1) to (101, 51) for a picture of 100 x 50 without offset. An empty
    // picture uses 0.
    const int background = (w > 0 && h > 0) ? cells[size_t(2) * width + 2] : 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool frame = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            const bool margin = x == 1 || y == 1 || x == width - 2 || y == height - 2;
            if (frame)
                cells[size_t(y) * width + x] = kRemoved;
            else if (margin)
                cells[size_t(y) * width + x] = background;
        }
    int v = background;
    // After a pass, only cells of value 1 - v can still touch removed ones, so a pass without
    // seeds means the whole grid is removed. Every successful pass removes at least one cell, so
    // the loop ends.
    while (traceContourPass(cells, width, height, v, contours, offset))
        v = 1 - v;
}
