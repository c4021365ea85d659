#pragma once

#include <QVector2D>

#include <cstdint>
#include <cstdlib>
#include <vector>

// The byte raster on which the plate layouts test shapes against each other:
// nx columns and ny rows of square cells over a box around the plate, every
// cell 0 at creation. Each layout gives the cells its own meaning and leaves
// what it marked for one shape as it found it before the next one.
class LayoutGrid
{
public:
    // More cells than this are refused: the box or the cell size is not one
    // a plate layout can work with.
    static constexpr int64_t maxCells = int64_t(1) << 26;

    // box from (minX, minY) to (maxX, maxY); cell > 0; margin whole cells
    // added on every side. The grid overhangs the box alike on both sides.
    LayoutGrid(float minX, float minY, float maxX, float maxY, double cell, int margin);

    // False when the box or the cell size gave no usable grid (then nx and
    // ny are 0 and every cell counts as outside).
    bool isValid() const { return nx > 0 && ny > 0; }

    // The cell of a coordinate: the subtraction in float, the division in
    // double, rounded down, so that points left of or below the grid get
    // negative indices instead of folding onto the first column or row.
    int cellX(float x) const { return toIndex_(double(x - x0) / cell); }
    int cellY(float y) const { return toIndex_(double(y - y0) / cell); }
    // The centre of a cell.
    QVector2D cellCentre(int ix, int iy) const;

    bool inside(int ix, int iy) const { return ix >= 0 && ix < nx && iy >= 0 && iy < ny; }
    uint8_t at(int ix, int iy) const { return cells[index_(ix, iy)]; }
    uint8_t& at(int ix, int iy) { return cells[index_(ix, iy)]; }
    // 0 outside the grid.
    uint8_t valueAt(int ix, int iy) const { return inside(ix, iy) ? at(ix, iy) : 0; }
    void setIfInside(int ix, int iy, uint8_t value)
    {
        if (inside(ix, iy))
            at(ix, iy) = value;
    }

    // Calls visit(ix, iy) for every cell the segment a-b passes through,
    // corners included, so that the marked cells form an edge-connected line
    // that no flood across edges or corners can cross. Only cells inside the
    // grid are visited.
    template <typename Visit>
    void forEachCellOnSegment(const QVector2D& a, const QVector2D& b, Visit visit) const;

    double cell;
    int nx = 0;
    int ny = 0;
    float x0 = 0.0f;
    float y0 = 0.0f;
    std::vector<uint8_t> cells;

private:
    size_t index_(int ix, int iy) const { return size_t(ix) * size_t(ny) + size_t(iy); }
    static int toIndex_(double v);
    // The segment in cell units, clipped to the grid widened by one cell;
    // false when nothing of it is left.
    bool clipToGrid_(double& ax, double& ay, double& bx, double& by) const;
};

template <typename Visit>
void LayoutGrid::forEachCellOnSegment(const QVector2D& a, const QVector2D& b, Visit visit) const
{
    double ax = double(a.x() - x0) / cell, ay = double(a.y() - y0) / cell;
    double bx = double(b.x() - x0) / cell, by = double(b.y() - y0) / cell;
    if (!clipToGrid_(ax, ay, bx, by))
        return;
    int ix = toIndex_(ax), iy = toIndex_(ay);
    const int endX = toIndex_(bx), endY = toIndex_(by);
    const double dx = bx - ax, dy = by - ay;
    const int stepX = dx > 0 ? 1 : -1, stepY = dy > 0 ? 1 : -1;
    const double inf = 1e300;
    // Parameter along the segment of the next column and row boundary.
    double tMaxX = dx != 0 ? ((stepX > 0 ? ix + 1 : ix) - ax) / dx : inf;
    double tMaxY = dy != 0 ? ((stepY > 0 ? iy + 1 : iy) - ay) / dy : inf;
    const double tDeltaX = dx != 0 ? stepX / dx : inf, tDeltaY = dy != 0 ? stepY / dy : inf;
    auto take = [&](int x, int y) {
        if (inside(x, y))
            visit(x, y);
    };
    take(ix, iy);
    int steps = std::abs(endX - ix) + std::abs(endY - iy);
    while (steps > 0 && (ix != endX || iy != endY)) {
        if (tMaxX < tMaxY) {
            ix += stepX;
            tMaxX += tDeltaX;
            --steps;
        } else if (tMaxY < tMaxX) {
            iy += stepY;
            tMaxY += tDeltaY;
            --steps;
        } else {
            // Through a corner: both side cells count, the line stays
            // edge-connected.
            take(ix + stepX, iy);
            take(ix, iy + stepY);
            ix += stepX;
            iy += stepY;
            tMaxX += tDeltaX;
            tMaxY += tDeltaY;
            steps -= 2;
        }
        take(ix, iy);
    }
}
