/*
 * Compares each item the tree search hands over with queryPoint, looking up its position in points
 * by index.
 */
#include "geometry/SlicerPntTree.h"

#include <cmath>

void SlicerPntTree::itemTest(QuadTreeDataBase* item)
{
    const int i = static_cast<SlicerPnt*>(item)->index;
    const QVector2D& p = (*points)[size_t(i)];
    if (std::fabs(p.x() - queryPoint.x()) <= 0.002f && std::fabs(p.y() - queryPoint.y()) <= 0.002f) {
        foundIndex = i;
        stop = true;
    }
}
