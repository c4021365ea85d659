/*
 * Maps a point to its grid cell and searches that cell's height-sorted records by bisection.
 */
#include "support/CrossingGrid.h"

int CrossingGrid::cellOf(float x, float y) const
{
    if (!(cx > 0.0) || !(cy > 0.0))
        return -1;
    return int((x - x0) / cx) * ny + int((y - y0) / cy);
}

int CrossingGrid::findCrossingIndex(float lowZ, float highZ, int cell) const
{
    if (!validCell(cell))
        return -1;
    const std::vector<CrossingRecord>& records = cells[size_t(cell)];
    int low = 0;
    int high = int(records.size()) - 1;
    // Spans that only touch count as overlapping; when several overlap, the first one bisection
    // meets is returned, which need not be the lowest.
    while (low <= high) {
        const int middle = (low + high) / 2;
        const CrossingRecord& r = records[size_t(middle)];
        if (r.highZ < lowZ)
            low = middle + 1;
        else if (r.lowZ > highZ)
            high = middle - 1;
        else
            return middle;
    }
    return -1;
}
