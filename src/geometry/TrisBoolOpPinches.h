#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "core/Vec3i.h"

// Kept triangles of a boolean's result where the two meshes' surfaces touch
// along a seam edge. Where the seam runs a fraction of a grid unit from the
// corners, its rounded points can fold back over one edge: on either side of
// that edge each mesh keeps its pieces, so the edge carries two sheets, four
// triangles, instead of the seam's two. Such an edge is a rounding artefact
// a grid unit or two long; merging one of its ends into the other takes it
// out and leaves each sheet whole.
class TrisBoolOpPinches
{
public:
    struct Piece
    {
        std::array<int, 3> v; // corners as written, wound outwards
        uint8_t mesh;         // the mesh it came from, both for a shared face
        bool removed = false;
    };

    // Merges an end of each listed edge into the other where that edge has
    // exactly one piece each way from each mesh, and the merge neither joins
    // other neighbours of its ends nor turns a piece over (a sliver a grid
    // unit across may turn by a right angle). Pieces left without area, and
    // pairs left on the same corners wound against each other, are marked
    // removed. Returns how many edges were merged.
    static int open(std::vector<Piece>& pieces, const std::vector<std::pair<int, int>>& edges,
                    const std::vector<Vec3i>& points);

    // Sides that more than two pieces share, or two running the same way.
    static std::vector<std::pair<int, int>> faultySides(const std::vector<Piece>& pieces);

    // A crossing rounded within a grid unit of a corner next to it can make
    // the seam detour by sides a unit long that cross a long side of the
    // corner's pieces, so the pieces on either side of that detour overlap
    // and the long side gets kept too often. At the ends of the listed
    // faulty sides such crossings (`madeByTheRun`) are merged into the
    // corner, as if they had been rounded onto it, and of two crossings a
    // unit apart on a faulty side the later into the earlier, where open()
    // would allow the merge. Returns how many were merged.
    static int snapCrossings(std::vector<Piece>& pieces, const std::vector<std::pair<int, int>>& faulty,
                             const std::vector<Vec3i>& points, const std::function<bool(int)>& madeByTheRun);

private:
    class Work;
};
