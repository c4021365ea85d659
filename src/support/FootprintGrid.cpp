/*
 * Sizes and places the grid so that the box sits centred in it.
 */
#include "support/FootprintGrid.h"

#include "core/Box2f.h"

FootprintGrid::FootprintGrid(const Box2f& box, double c, int border)
    : cellSize(c), halfCell(c * 0.5)
{
    const double w = double(box.maxX) - double(box.minX);
    const double h = double(box.maxY) - double(box.minY);
    const int columns = int(w / c);
    const int rows = int(h / c);
    nx = columns + 2 * border + 2;
    ny = rows + 2 * border + 2;
    // Width 10.4 with c = 1 and border 2 gives 16 columns, starting 2.8 before minX and ending 2.8
    // past maxX.
    originX = float(box.minX - (c - (w - columns * c) * 0.5) - border * c);
    originY = float(box.minY - (c - (h - rows * c) * 0.5) - border * c);
    cells.assign(size_t(nx) * size_t(ny), 0);
}
