/*
 * Turns the triangles of a model into a coverage grid and the grid into outlines. The compute step
 * sizes the cells and marks those under the triangles; outlines then floods the empty cells from a
 * corner, which turns the covered cells it meets into edge cells, and walks along those to trace
 * polygons. Tracing uses the cell states up: a second call of outlines without a new compute finds
 * no edge cells and returns nothing.
 */
#include "support/ModelFootprint.h"

#include <QVector3D>

#include <algorithm>
#include <cmath>

#include "core/Box2f.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/printerHelper.h"
#include "support/FootprintGrid.h"

namespace {

// A cell goes from empty to outside, or from covered to edge and then to outside once its contour
// is traced; enclosed empty cells and inner covered ones keep their state.
enum CellState : uint8_t { empty = 0, covered = 1, edge = 2, outside = 3 };

// One step of the boundary walk: the cell to test relative to the current
// one, the direction taken when it holds an edge cell and whether its corner
// replaces the last point (a diagonal step cuts the corner).
struct WalkStep
{
    // newDirection also names the corner of the new cell that the walk has reached, as numbered in
    // corner_.
    int dx, dy, newDirection;
    bool replace;
};

// Per direction: first test, second test, fallback (the current cell).
const WalkStep walkTable[4][3] = {
    {{-1, 1, 3, true}, {-1, 0, 0, false}, {0, 0, 1, false}},
    {{-1, -1, 0, true}, {0, -1, 1, false}, {0, 0, 2, false}},
    {{1, -1, 1, true}, {1, 0, 2, false}, {0, 0, 3, false}},
    {{1, 1, 2, true}, {0, 1, 3, false}, {0, 0, 0, false}},
};

} // namespace

ModelFootprint::ModelFootprint() = default;
ModelFootprint::~ModelFootprint() { freeGrid(); }

void ModelFootprint::freeGrid()
{
    grid_.reset();
    floodList.clear();
}

void ModelFootprint::compute(Model* target, int cells)
{
    model = target;
    cellCount = cells;
    freeGrid();
    if (!model || cellCount <= 0)
        return;
    const Box2f box = Box2f::fromExtents(model->_m_boxMin.x(), model->_m_boxMax.x(), model->_m_boxMin.y(),
                                         model->_m_boxMax.y());
    const double area = (double(box.maxX) - box.minX) * (double(box.maxY) - box.minY);
    // A flat or empty box gives no cell size the grid could be laid with.
    if (box.isEmpty() || !(area > 0.0) || !std::isfinite(area))
        return;
    // A box of 40 x 10 with 100 cells gives c = 2, thus 20 x 5 cells. The border argument of 2
    // widens this to 26 x 11, and the empty rim lets the flood run right round the shadow.
    const double c = std::sqrt(area / cellCount);
    grid_ = std::make_unique<FootprintGrid>(box, c, 2);
    rasterizeMesh();
}

void ModelFootprint::rasterizeMesh()
{
    MeshIterator it(&model->_m_mesh);
    QVector2D v[3];
    std::vector<std::pair<int, int>> list;
    while (it.nextTriangle2D(v)) {
        list.clear();
        rasterizeSegment(v[0], v[1], list);
        rasterizeSegment(v[1], v[2], list);
        rasterizeSegment(v[2], v[0], list);
        // Sorted by row and then by x, a row's first and last entries lie on the triangle's sides;
        // as a triangle is convex, the cells between them are covered too.
        std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
            return a.second != b.second ? a.second < b.second : a.first < b.first;
        });
        for (size_t run = 0; run < list.size();) {
            size_t last = run;
            while (last + 1 < list.size() && list[last + 1].second == list[run].second)
                ++last;
            for (int x = list[run].first + 1; x < list[last].first; ++x)
                if (grid_->inside(x, list[run].second))
                    grid_->at(x, list[run].second) = covered;
            run = last + 1;
        }
    }
}

void ModelFootprint::rasterizeSegment(const QVector2D& a, const QVector2D& b, std::vector<std::pair<int, int>>& list)
{
    const double c = grid_->cellSize;
    // Steps are at most half a cell on either axis, so that no row is jumped: a span of 3 cells
    // takes 7 steps. The loop starts at 1 because point a is the end of the triangle's previous
    // side.
    const int n = std::max(int(std::fabs(a.x() - b.x()) / (0.5 * c) + 1), int(std::fabs(a.y() - b.y()) / (0.5 * c) + 1));
    for (int i = 1; i <= n; ++i) {
        const QVector2D point = a + (b - a) * (float(i) / float(n));
        const int x = int((point.x() - grid_->originX) / c);
        const int y = int((point.y() - grid_->originY) / c);
        // The box may be stale against the mesh: never write outside.
        if (!grid_->inside(x, y))
            continue;
        list.emplace_back(x, y);
        grid_->at(x, y) = covered;
    }
}

void ModelFootprint::floodOutside_()
{
    floodList.assign(1, {0, 0});
    grid_->at(0, 0) = outside;
    static const int offsets[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (size_t i = 0; i < floodList.size(); ++i) {
        // A copy, since appending to floodList below may move its storage.
        const auto cell = floodList[i];
        for (const auto& o : offsets) {
            const int x = cell.first + o[0], y = cell.second + o[1];
            if (!grid_->inside(x, y))
                continue;
            uint8_t& state = grid_->at(x, y);
            if (state == covered) {
                // Not added to the list, so the flood does not pass through the shadow and holes
                // inside it are never reached.
                state = edge;
            } else if (state == empty) {
                state = outside;
                floodList.emplace_back(x, y);
            }
        }
    }
}

QVector2D ModelFootprint::corner_(int x, int y, int corner) const
{
    const double c = grid_->cellSize;
    const float cx = float((x + 0.5) * c) + grid_->originX;
    const float cy = float((y + 0.5) * c) + grid_->originY;
    const float half = float(grid_->halfCell);
    const float left = cx - half, right = cx + half, bottom = cy - half, top = cy + half;
    switch (corner) {
    case 0: return {left, top};
    case 1: return {left, bottom};
    case 2: return {right, bottom};
    default: return {right, top};
    }
}

bool ModelFootprint::traceContour_(int x, int y, std::vector<QVector2D>& polygon,
                                   std::vector<std::pair<int, int>>& cellsUsed)
{
    // The scan picks the lowest x and then the lowest y, so no edge cell lies further left and the
    // walk can start down the left side. A lone cell gives left-top, left-bottom, right-bottom,
    // right-top and left-top again: five points.
    polygon = {corner_(x, y, 0), corner_(x, y, 1)};
    cellsUsed.assign(1, {x, y});
    int d = 1;
    // Every cell edge is walked at most once per contour.
    const size_t stepLimit = 4 * grid_->cells.size() + 8;
    for (size_t step = 0; step < stepLimit; ++step) {
        const WalkStep* chosen = &walkTable[d][2];
        for (int k = 0; k < 2; ++k) {
            const WalkStep& test = walkTable[d][k];
            const int tx = x + test.dx, ty = y + test.dy;
            if (grid_->inside(tx, ty) && grid_->at(tx, ty) == edge) {
                chosen = &test;
                break;
            }
        }
        x += chosen->dx;
        y += chosen->dy;
        d = chosen->newDirection;
        const QVector2D point = corner_(x, y, d);
        if (chosen->replace)
            polygon.back() = point;
        else
            polygon.push_back(point);
        if (cellsUsed.back() != std::make_pair(x, y))
            cellsUsed.emplace_back(x, y);
        // Different corners are at least a cell apart, so a tolerance of half a cell absorbs float
        // rounding without closing on the wrong one.
        if (printerHelper::nearlyEqual2f(polygon.back(), polygon.front(), grid_->halfCell))
            return true;
    }
    return false;
}

void ModelFootprint::outlines(std::vector<std::vector<QVector2D>>& result)
{
    result.clear();
    if (!grid_)
        return;
    floodOutside_();
    std::vector<QVector2D> polygon;
    std::vector<std::pair<int, int>> cellsUsed;
    for (;;) {
        bool found = false;
        int sx = 0, sy = 0;
        for (int x = 0; x < grid_->nx && !found; ++x)
            for (int y = 0; y < grid_->ny; ++y)
                if (grid_->at(x, y) == edge) {
                    sx = x;
                    sy = y;
                    found = true;
                    break;
                }
        if (!found)
            return;
        // A walk that never closes gives no polygon; its cells still count
        // as used so that the scan goes on.
        if (traceContour_(sx, sy, polygon, cellsUsed))
            result.push_back(polygon);
        // The start cell is always among them, so every pass removes an edge cell and the loop
        // ends.
        for (const auto& cell : cellsUsed)
            grid_->at(cell.first, cell.second) = outside;
    }
}
