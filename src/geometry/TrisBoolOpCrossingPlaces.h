#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/Vec3d.h"

// Where the crossings of the two meshes were computed, before rounding, with
// the two work items each came from: an edge and the triangle it crosses, or
// two edges. Crossings a fraction of a grid unit apart round to one vertex,
// and the first one's place can lie outside a triangle that another one cuts
// (past one of its sides, or beyond another seam line through it): a
// triangle is cut with the place of the crossing that lies in it.
class TrisBoolOpCrossingPlaces
{
public:
    void clear() { places_.clear(); }
    void addEdgeTriangle(int vertex, const Vec3d& exact, int edge, int triangle);
    void addEdgeEdge(int vertex, const Vec3d& exact, int edge, int otherEdge);
    // The place of a crossing at `vertex` on one of the three sides, else
    // one inside the triangle; nullptr when no crossing there involves it.
    const Vec3d* placeIn(int vertex, const int* sides, int triangle) const;

private:
    struct Place
    {
        Vec3d exact;
        int32_t edge;
        int32_t other; // an edge, or a triangle
        bool otherIsEdge;
    };
    static bool onSide_(const Place& place, const int* sides);
    std::unordered_map<int, std::vector<Place>> places_;
};
