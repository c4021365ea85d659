/*
 * Compares the six bounds pairwise; a difference equal to the tolerance still passes, and a
 * tolerance of zero demands equal bounds.
 */
#include "core/BoxCoincidence.h"

#include <cmath>

#include "core/Box3f.h"

bool boxesCoincide(const Box3f& a, const Box3f& b, float tolerance)
{
    return std::fabs(a.minX - b.minX) <= tolerance && std::fabs(a.maxX - b.maxX) <= tolerance &&
           std::fabs(a.minY - b.minY) <= tolerance && std::fabs(a.maxY - b.maxY) <= tolerance &&
           std::fabs(a.minZ - b.minZ) <= tolerance && std::fabs(a.maxZ - b.maxZ) <= tolerance;
}
