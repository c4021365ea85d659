/*
 * Stores a moved copy of a footprint in the row; entries, depth and area stay untouched.
 */
#include "dental/ToothLayoutTypes.h"

void ToothLayoutRow::appendShiftedCells(const ToothCells& cells, int col, int row)
{
    ToothCells shifted;
    shifted.reserve(cells.size());
    for (const ToothCell& c : cells)
        shifted.push_back({c.col + col, c.row + row});
    footprints.push_back(std::move(shifted));
}
