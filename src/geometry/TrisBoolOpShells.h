#pragma once

#include <array>
#include <cstddef>
#include <vector>

// The shells of a list of triangles (corner numbers) that close in
// themselves: each side of one of their triangles runs as often one way as
// the other among the triangles of the list. A shell with a side that runs
// along the rest of the mesh, or that is open, is not one of them.
namespace TrisBoolOpShells {

// The closed shells, each as its triangles' places in the list, in order.
std::vector<std::vector<size_t>> closed(const std::vector<std::array<int, 3>>& triangles);

// Takes the triangles marked in `dropped` out of the list, keeping the order
// of the others; `boundary`, a place in the list, moves with the triangles
// before it.
void keepUnmarked(std::vector<std::array<int, 3>>& triangles, const std::vector<char>& dropped, size_t& boundary);

} // namespace TrisBoolOpShells
