#pragma once

#include <array>
#include <vector>

#include "core/Vec3i.h"

// Pieces of a planar triangulation whose corners lie on one line of the
// integer grid. A planar key is rounded, so three vertices on one line in
// space can come out slightly bent in the plane; the triangulator then gives
// a sliver along them and a piece over its long side. The sliver has no area
// and cannot be written, and the piece alone would leave the sliver's middle
// vertex as a T-junction on that side: its neighbours across the short sides
// would have no partner edge.
class TrisBoolOpSlivers
{
public:
    using Corners = std::array<int, 3>;

    // Takes out every sliver whose long side another piece has, and splits
    // that piece at the sliver's middle corner; the split halves keep the
    // piece's winding. Slivers without such a neighbour stay as they are.
    static void splitAcross(std::vector<Corners>& pieces, const std::vector<Vec3i>& points);
    // Index of the corner strictly between the other two, -1 when the
    // corners do not lie on one line.
    static int middleCorner(const Corners& piece, const std::vector<Vec3i>& points);
    // Position k of the triangle's side (a, b), from corner k to corner k + 1,
    // in either direction; -1 without it.
    static int sideOf(const int* corners, int a, int b);

private:
    // Splits the piece across the sliver in slot `sliver`; false when that
    // slot holds no sliver or no piece with area has its long side.
    static bool splitAcrossOne_(std::vector<Corners>& pieces, size_t sliver, const std::vector<Vec3i>& points);
};
