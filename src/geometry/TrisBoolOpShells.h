#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "core/Vec3i.h"

// The shells of a list of triangles (corner numbers) that close in
// themselves: each side of one of their triangles runs as often one way as
// the other among the triangles of the list. A shell with a side that runs
// along the rest of the mesh, or that is open, is not one of them.
namespace TrisBoolOpShells {

// The closed shells, each as its triangles' places in the list, in order.
std::vector<std::vector<size_t>> closed(const std::vector<std::array<int, 3>>& triangles);

// Whether every corner of `shell` (places in the list) lies within `width`
// of the plane of one of `faces`, its faces with area, at `corners`. So thin
// a closed shell encloses no more than `width` times half its area.
bool flatWithin(const std::vector<std::array<int, 3>>& triangles, const std::vector<Vec3i>& corners,
                const std::vector<size_t>& shell, const std::vector<size_t>& faces, double width);

// Takes the triangles marked in `dropped` out of the list, keeping the order
// of the others; `boundary`, a place in the list, moves with the triangles
// before it.
void keepUnmarked(std::vector<std::array<int, 3>>& triangles, const std::vector<char>& dropped, size_t& boundary);

} // namespace TrisBoolOpShells
