/*
 * Converts between layer index and height by a clamped lookup and a binary search in layerTops,
 * which must ascend.
 */
#include "slicer/SliceResult.h"

#include <algorithm>

float SliceResult::layerIndexToHeight(int index) const
{
    if (layerTops.empty() || index < 0)
        return 0.0f;
    return layerTops[std::min(size_t(index), layerTops.size() - 1)];
}

int SliceResult::heightToLayerIndex(float z) const
{
    if (layerTops.empty())
        return -1;
    if (z < layerTops.front())
        return 0;
    if (z > layerTops.back())
        return int(layerTops.size());
    // With tops 0.1, 0.2 and 0.3, a z of 0.15 or of 0.2 gives 1.
    return int(std::lower_bound(layerTops.begin(), layerTops.end(), z) - layerTops.begin());
}
