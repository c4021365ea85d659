// Footprints, arch recognition, orientations and the sorted item lists.
#include "dental/TeethLayoutJob.h"

#include <QVector3D>

#include <algorithm>
#include <cmath>
#include <deque>

#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/printerHelper.h"
#include "geometry/ConvexHull2D.h"
#include "layout/LayoutGrid.h"

namespace {

// Cell values of the footprint trace.
constexpr uint8_t freeCell = 0;
// Part of the frame round the footprint, or reached by the flood. It has to differ from
// TeethLayoutJob::occupiedCell, which marks the halo in the same grid.
constexpr uint8_t outsideCell = 1;
// A triangle edge passes through this cell in plan view.
constexpr uint8_t edgeCell = 2;
// Rings of free cells kept around a footprint inside the grid.
constexpr int fence = 3;
// Smaller than this in x and in y (mm) is a small piece.
constexpr float smallSize = 15.0f;

// Positive when b points to the left of a; the base edge and the turning angle both go by this
// sign.
float cross(const QVector2D& a, const QVector2D& b)
{
    return a.x() * b.y() - a.y() * b.x();
}

} // namespace

// The cast cuts towards zero, so a point less than one cell below x0 or y0 still gets index 0, not
// -1.
ToothCell TeethLayoutJob::cellOf_(const QVector2D& p) const
{
    return {int(double(p.x() - grid->x0) / grid->cell), int(double(p.y() - grid->y0) / grid->cell)};
}

// The half cell makes the way back exact: with cell 0.5 and x0 = 0, column 3 gives x = 1.75, and
// cellOf_ cuts 1.75 / 0.5 = 3.5 to 3.
QVector2D TeethLayoutJob::cellCentre_(const ToothCell& c) const
{
    return QVector2D(float((c.col + 0.5) * grid->cell + grid->x0), float((c.row + 0.5) * grid->cell + grid->y0));
}

// Draws each model's projected triangle edges in the grid, floods the outside, and turns what the
// flood leaves into outline points. Kind and orientations build on that outline. The grid has to
// be free on entry and is wiped before the next model.
void TeethLayoutJob::traceFootprints_()
{
    for (ToothLayoutItem& item : items) {
        Model* model = item.model;
        const ToothCell lo = cellOf_(model->_m_boxMin.toVector2D());
        const ToothCell hi = cellOf_(model->_m_boxMax.toVector2D());
        // The frame lies three cells outside the box and must be inside the grid too. A model too
        // near the border gets no outline, and sortItems_ puts it in no list.
        if (lo.col < fence || hi.col > grid->nx - 1 - fence || lo.row < fence || hi.row > grid->ny - 1 - fence) {
            item.kind = ToothItemKind::Outside;
            continue;
        }
        MeshIterator it(&model->_m_mesh);
        QVector3D t[3];
        while (it.nextLiveTriangle(t)) {
            rasterizeSegment_(t[0].toVector2D(), t[1].toVector2D());
            rasterizeSegment_(t[1].toVector2D(), t[2].toVector2D());
            rasterizeSegment_(t[2].toVector2D(), t[0].toVector2D());
        }

        // The frame stops the flood, as its cells are neither free nor edge. Inside it come the
        // ring where the flood starts and the ring that can become halo, hence three.
        const int left = lo.col - fence, right = hi.col + fence, bottom = lo.row - fence, top = hi.row + fence;
        for (int c = left; c <= right; ++c)
            grid->at(c, bottom) = grid->at(c, top) = outsideCell;
        for (int r = bottom; r <= top; ++r)
            grid->at(left, r) = grid->at(right, r) = outsideCell;
        const int w = right - left + 1, h = top - bottom + 1;
        int outside = w + h - 3;

        // Flood the outside; a cell that touches the footprint's edge joins
        // the halo and counts as occupied.
        std::vector<ToothCell> halo;
        std::deque<ToothCell> queue;
        grid->at(lo.col - 2, lo.row - 2) = outsideCell;
        queue.push_back({lo.col - 2, lo.row - 2});
        // Four directions, since a diagonal step would slip between two edge cells that touch at a
        // corner.
        static const int steps[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
        while (!queue.empty()) {
            const ToothCell u = queue.front();
            queue.pop_front();
            for (const auto& s : steps) {
                uint8_t& v = grid->at(u.col + s[0], u.row + s[1]);
                if (v == freeCell) {
                    // Marked before it is queued, so no cell enters the queue twice.
                    v = outsideCell;
                    ++outside;
                    queue.push_back({u.col + s[0], u.row + s[1]});
                } else if (v == edgeCell) {
                    grid->at(u.col, u.row) = TeethLayoutJob::occupiedCell;
                    halo.push_back(u);
                    break;
                }
            }
        }
        for (const ToothCell& u : halo) {
            const QVector2D centre = cellCentre_(u);
            item.outline.push_back(centre);
            // Diagonal neighbours are 1.41 cells apart and can skip a cell once turned by 45
            // degrees: 0.9 and 2.31 fall in cells 0 and 2, and the midpoint 1.6 fills cell 1.
            // Looking left alone gives one midpoint per pair.
            for (const ToothCell& n : {ToothCell{u.col - 1, u.row - 1}, ToothCell{u.col - 1, u.row + 1}})
                if (grid->valueAt(n.col, n.row) == TeethLayoutJob::occupiedCell)
                    item.outline.push_back((centre + cellCentre_(n)) / 2);
        }
        // The cells the halo encloses belong to the footprint as well: with
        // the ring alone, a smaller model fits inside a larger one's ring and
        // is placed on top of it. (A hole through a model, which the outside
        // fill cannot reach either, is given up with them.)
        for (int c = left + 1; c < right; ++c)
            for (int r = bottom + 1; r < top; ++r) {
                const uint8_t v = grid->at(c, r);
                if (v == freeCell || v == edgeCell)
                    item.outline.push_back(cellCentre_({c, r}));
            }
        item.area = w * h - outside;

        const QVector3D size = model->_m_boxMax - model->_m_boxMin;
        if (size.x() < smallSize && size.y() < smallSize)
            item.kind = ToothItemKind::Small;
        else
            classifyArch_(item);
        // Has to follow the classification: it reads the kind and, for an arch, the base edge
        // stored there.
        orientItem_(item);
        // Size along the base edge with both end cells counted: columns 10 to 59 make 50. Rounding
        // to cells can differ between orientations, and the largest value covers the four.
        item.length = 1 + std::max({item.maxX[0] - item.minX[0], item.maxX[1] - item.minX[1],
                                    item.maxY[2] - item.minY[2], item.maxY[3] - item.minY[3]});
        item.depth = 1 + std::max({item.maxY[0] - item.minY[0], item.maxY[1] - item.minY[1],
                                   item.maxX[2] - item.minX[2], item.maxX[3] - item.minX[3]});
        for (int c = left; c <= right; ++c)
            for (int r = bottom; r <= top; ++r)
                grid->at(c, r) = freeCell;
    }
}

// n keeps neighbouring samples less than sampleStep apart in x and y: a distance of 2.0 with step
// 0.5 gives n = 5 and steps of 0.4. p is not marked, since in traceFootprints_ it ends another
// edge of the triangle. A zero length still marks q.
void TeethLayoutJob::rasterizeSegment_(const QVector2D& p, const QVector2D& q)
{
    const int n = int(double(std::max(std::abs(q.y() - p.y()), std::abs(q.x() - p.x()))) / sampleStep + 1);
    samplePoints.assign(size_t(n) + 1, QVector2D());
    for (int k = 1; k < n; ++k)
        samplePoints[size_t(k)] = p + (q - p) * (float(k) / float(n));
    samplePoints[size_t(n)] = q;
    for (int k = 1; k <= n; ++k) {
        const ToothCell c = cellOf_(samplePoints[size_t(k)]);
        grid->setIfInside(c.col, c.row, edgeCell);
    }
}

// Takes the longest hull edge as a possible opening, lays it along X and looks for free cells
// above its middle. It counts on a hull order that puts the body at rising rows. An early return
// leaves the item Plain.
void TeethLayoutJob::classifyArch_(ToothLayoutItem& item)
{
    item.kind = ToothItemKind::Plain;
    hull->compute(item.outline, false);
    const std::vector<QVector2D> h = hull->getHull();
    if (h.empty())
        return;
    size_t longest = 0;
    float longestSq = -1.0f;
    for (size_t i = 0; i < h.size(); ++i) {
        const float sq = (h[(i + 1) % h.size()] - h[i]).lengthSquared();
        if (sq > longestSq)
            longestSq = sq, longest = i;
    }
    const QVector2D start = h[longest], end = h[(longest + 1) % h.size()];

    float angle = 0.0f;
    ToothCells turned;
    ToothCell s, e;
    orientOutline_(item.outline, start, end, QVector2D(1, 0), angle, turned, s, e);
    int minX, maxX, minY, maxY;
    cellBounds_(turned, minX, maxX, minY, maxY);
    // Too tall for its width: against a width of 40, a height of 51 gives 40.8 and ends the test,
    // while 45 gives 36 and passes.
    if (0.8 * double(maxY - minY) > double(maxX - minX))
        return;

    stampCells_(turned);
    // The middle of the opening must be free, and free above it up to the
    // arch's back for the shape to be an arch at all.
    const ToothCell m{(s.col + e.col) >> 1, (s.row + e.row) >> 1};
    int d = -1;
    if (insideGrid_(m.col, m.row) && cellValue_(m.col, m.row) != TeethLayoutJob::occupiedCell &&
        !(m.row > 0 && cellValue_(m.col, m.row - 1) == TeethLayoutJob::occupiedCell)) {
        for (int j = m.row + 1;; ++j) {
            if (m.col >= grid->nx || j < 0 || j >= grid->ny)
                break;
            if (cellValue_(m.col, j) == TeethLayoutJob::occupiedCell) {
                d = j - m.row;
                break;
            }
        }
    }
    // d counts rows from the opening to the back. Over an opening of 100 columns, 25 makes a
    // shallow arch and 40 a full one. pairFullArches_ uses it as the limit for pushing another
    // arch in.
    if (d >= 0) {
        item.kind = double(d) <= 0.3 * double(e.col - s.col) ? ToothItemKind::ShallowArch : ToothItemKind::FullArch;
        item.baseStart = start;
        item.baseEnd = end;
        item.angle[0] = angle;
        // Orientation 0 is stored here, which is why orientItem_ starts at 1 for an arch.
        item.cells[0] = turned;
        item.startCellX[0] = s;
        item.endCellX[0] = e;
        item.minX[0] = minX, item.maxX[0] = maxX, item.minY[0] = minY, item.maxY[0] = maxY;
        item.archDepth = d;
    }
    clearStamps_();
}

// Finds a base edge for a shape without an opening: a side of a slanted rectangle laid along
// roughly the longest diagonal, or of the upright box if the slanted one is no smaller. In the
// three branches the body lies to the left of start to end. Without a hull both ends are (0, 0).
void TeethLayoutJob::baseEdgeOf_(const std::vector<QVector2D>& points, QVector2D& start, QVector2D& end)
{
    hull->compute(points, false);
    const std::vector<QVector2D> h = hull->getHull();
    start = end = QVector2D();
    if (h.empty())
        return;
    float minX = h[0].x(), maxX = h[0].x(), minY = h[0].y(), maxY = h[0].y();
    QVector2D leastX = h[0], leastY = h[0];
    for (const QVector2D& p : h) {
        if (p.x() < minX)
            minX = p.x(), leastX = p;
        if (p.y() < minY)
            minY = p.y(), leastY = p;
        maxX = std::max(maxX, p.x());
        maxY = std::max(maxY, p.y());
    }
    const float w = maxX - minX, t = maxY - minY;
    const auto farthest = [&h](const QVector2D& from) {
        QVector2D best = h[0];
        float bestSq = -1.0f;
        for (const QVector2D& p : h) {
            const float sq = (p - from).lengthSquared();
            if (sq > bestSq)
                bestSq = sq, best = p;
        }
        return best;
    };
    // Hopping to the farthest hull point and back never shortens the distance, and saves comparing
    // the points pair by pair.
    QVector2D p = w > t ? leastX : leastY;
    QVector2D q = farthest(p);
    p = farthest(q);
    q = farthest(p);

    const QVector2D u = q - p;
    const QVector2D unit = u.normalized();
    float most = -1e30f, least = 1e30f;
    QVector2D aPlus, aMinus;
    for (const QVector2D& v : h) {
        const float c = cross(u, v - p);
        const QVector2D across = (v - p) - unit * QVector2D::dotProduct(unit, v - p);
        if (c > most)
            most = c, aPlus = across;
        if (c < least)
            least = c, aMinus = across;
    }
    // Compares areas: an upright box of 40 by 30 has 1200, a slanted one of 48 by 10 has 480 and
    // wins.
    if (double(t) * w > double(u.length()) * (aPlus.length() + aMinus.length())) {
        start = p + aMinus;
        end = q + aMinus;
    } else if (t < w) {
        start = QVector2D(minX, minY);
        end = QVector2D(maxX, minY);
    } else {
        start = QVector2D(minX, maxY);
        end = QVector2D(minX, minY);
    }
}

// Turns the points by the angle that carries start to end onto reference. Points outside the grid
// are dropped; the others give one cell each, duplicates included, so a caller can compare the two
// counts to notice a loss.
void TeethLayoutJob::orientOutline_(const std::vector<QVector2D>& points, const QVector2D& start,
                                    const QVector2D& end, const QVector2D& reference, float& angle,
                                    ToothCells& cells, ToothCell& startCell, ToothCell& endCell) const
{
    const QVector2D d = (end - start).normalized();
    // Rounding can carry the cosine just past 1; acos would then give NaN.
    const double cosine = std::clamp(double(QVector2D::dotProduct(d, reference)), -1.0, 1.0);
    // acos has no direction, so cross gives the sign: d = (0, 1) and reference (1, 0) give cross
    // -1 and a quarter turn with a minus sign.
    angle = float(cross(d, reference) > 0 ? std::acos(cosine) : -std::acos(cosine));
    cells.clear();
    for (const QVector2D& p : points) {
        const ToothCell c = cellOf_(printerHelper::rotate2f(p, angle));
        if (insideGrid_(c.col, c.row))
            cells.push_back(c);
    }
    startCell = cellOf_(printerHelper::rotate2f(start, angle));
    endCell = cellOf_(printerHelper::rotate2f(end, angle));
}

// Without cells the bounds come back inverted, with the minimum far above the maximum.
void TeethLayoutJob::cellBounds_(const ToothCells& cells, int& minX, int& maxX, int& minY, int& maxY)
{
    minX = minY = 1000000000;
    maxX = maxY = -1000000000;
    for (const ToothCell& c : cells) {
        minX = std::min(minX, c.col), maxX = std::max(maxX, c.col);
        minY = std::min(minY, c.row), maxY = std::max(maxY, c.row);
    }
}

// Orientations 0 and 1 lay the base along X in opposite directions, 2 and 3 along Y; the fillers
// pick one of these pairs through k0.
void TeethLayoutJob::orientItem_(ToothLayoutItem& item)
{
    static const QVector2D references[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    ToothCell* starts[4] = {&item.startCellX[0], &item.startCellX[1], &item.startCellY[0], &item.startCellY[1]};
    ToothCell* ends[4] = {&item.endCellX[0], &item.endCellX[1], &item.endCellY[0], &item.endCellY[1]};
    const bool arch = item.kind == ToothItemKind::FullArch || item.kind == ToothItemKind::ShallowArch;
    QVector2D start = item.baseStart, end = item.baseEnd;
    if (!arch)
        baseEdgeOf_(item.outline, start, end);
    for (int k = arch ? 1 : 0; k < 4; ++k) {
        orientOutline_(item.outline, start, end, references[k], item.angle[k], item.cells[k], *starts[k], *ends[k]);
        cellBounds_(item.cells[k], item.minX[k], item.maxX[k], item.minY[k], item.maxY[k]);
    }
}

// Shallow arches share the lists of plain models, while full arches get their own for pairing.
// Indices are appended, so the lists have to be empty on entry.
void TeethLayoutJob::sortItems_()
{
    struct Key
    {
        int index, length, depth;
    };
    std::vector<Key> full, arch, small;
    for (size_t i = 0; i < items.size(); ++i) {
        const ToothLayoutItem& item = items[i];
        const Key key{int(i), item.length, item.depth};
        switch (item.kind) {
        case ToothItemKind::FullArch:
            full.push_back(key);
            break;
        case ToothItemKind::ShallowArch:
        case ToothItemKind::Plain:
            arch.push_back(key);
            break;
        case ToothItemKind::Small:
            small.push_back(key);
            break;
        case ToothItemKind::Outside:
            break;
        }
    }
    const auto fill = [](std::vector<Key> keys, std::vector<int>& byLength, std::vector<int>& byDepth) {
        // chooseRun_ relies on this falling order. Models of equal size may come in either order,
        // as std::sort is not stable.
        std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.length > b.length; });
        for (const Key& k : keys)
            byLength.push_back(k.index);
        std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.depth > b.depth; });
        for (const Key& k : keys)
            byDepth.push_back(k.index);
    };
    fill(full, fullByLength, fullByDepth);
    fill(arch, archByLength, archByDepth);
    fill(small, smallByLength, smallByDepth);
}
