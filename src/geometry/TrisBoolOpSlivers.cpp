#include "geometry/TrisBoolOpSlivers.h"

#include "geometry/TrisBoolOpMath.h"

void TrisBoolOpSlivers::splitAcross(std::vector<Corners>& pieces, const std::vector<Vec3i>& points)
{
    // Only pieces with area are split, and their halves have area too, so
    // each split takes out one sliver and the mending ends. A sliver passed
    // over may find its neighbour among the halves of a later split, so each
    // split starts the search again.
    bool split = true;
    while (split) {
        split = false;
        for (size_t s = 0; s < pieces.size() && !split; ++s)
            split = splitAcrossOne_(pieces, s, points);
    }
}

bool TrisBoolOpSlivers::splitAcrossOne_(std::vector<Corners>& pieces, size_t sliver,
                                        const std::vector<Vec3i>& points)
{
    const int middle = middleCorner(pieces[sliver], points);
    if (middle < 0)
        return false;
    const int m = pieces[sliver][size_t(middle)];
    const int a = pieces[sliver][size_t((middle + 1) % 3)];
    const int b = pieces[sliver][size_t((middle + 2) % 3)];
    for (Corners& piece : pieces) {
        const int side = sideOf(piece.data(), a, b);
        if (side < 0 || middleCorner(piece, points) >= 0)
            continue;
        const int from = piece[size_t(side)];
        const int to = piece[size_t((side + 1) % 3)];
        const int apex = piece[size_t((side + 2) % 3)];
        piece = {from, m, apex};
        pieces[sliver] = {m, to, apex};
        return true;
    }
    return false;
}

int TrisBoolOpSlivers::middleCorner(const Corners& piece, const std::vector<Vec3i>& points)
{
    for (int k = 0; k < 3; ++k)
        if (TrisBoolOpMath::strictlyBetween(points[size_t(piece[size_t((k + 1) % 3)])],
                                            points[size_t(piece[size_t(k)])],
                                            points[size_t(piece[size_t((k + 2) % 3)])]))
            return k;
    return -1;
}

int TrisBoolOpSlivers::sideOf(const int* corners, int a, int b)
{
    for (int k = 0; k < 3; ++k) {
        const int from = corners[k], to = corners[(k + 1) % 3];
        if ((from == a && to == b) || (from == b && to == a))
            return k;
    }
    return -1;
}
