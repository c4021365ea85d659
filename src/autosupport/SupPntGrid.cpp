/*
 * Maps coordinates to cells of the column grid and finds a column's interval for a height range by
 * binary search.
 */
#include "autosupport/SupPntGrid.h"

// Call containsPoint first: a row outside the grid can yield the index of a cell in another
// column.
int SupPntGrid::cellIndexOf(float x, float y) const
{
    const int ix = int((double(x) - double(originX)) / cellSizeX);
    const int iy = int((double(y) - double(originY)) / cellSizeY);
    return ix * countY + iy;
}

bool SupPntGrid::containsPoint(float x, float y) const
{
    const int ix = int((double(x) - double(originX)) / cellSizeX);
    const int iy = int((double(y) - double(originY)) / cellSizeY);
    return ix >= 0 && ix < countX && iy >= 0 && iy < countY;
}

bool SupPntGrid::containsCell(int cell) const
{
    if (cell < 0 || countY <= 0)
        return false;
    return cell / countY < countX;
}

QVector2D SupPntGrid::cellCentre(int cell) const
{
    const int ix = cell / countY;
    const int iy = cell % countY;
    return QVector2D(float((ix + 0.5) * cellSizeX) + originX, float((iy + 0.5) * cellSizeY) + originY);
}

// Needs intervals in ascending order without overlap. If the range touches several, the first one
// the halving meets is returned, not necessarily the lowest.
int findCrossingIndex(const SupPntCell& cell, float from, float to)
{
    const std::vector<SupPntCrossing>& c = cell.crossings;
    int lo = 0;
    int hi = int(c.size()) - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) >> 1;
        if (to < c[mid].zLow)
            hi = mid - 1;
        else if (from > c[mid].zHigh)
            lo = mid + 1;
        else
            return mid;
    }
    return -1;
}
