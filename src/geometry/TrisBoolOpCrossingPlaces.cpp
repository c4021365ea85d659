#include "geometry/TrisBoolOpCrossingPlaces.h"

void TrisBoolOpCrossingPlaces::addEdgeTriangle(int vertex, const Vec3d& exact, int edge, int triangle)
{
    places_[vertex].push_back({exact, edge, triangle, false});
}

void TrisBoolOpCrossingPlaces::addEdgeEdge(int vertex, const Vec3d& exact, int edge, int otherEdge)
{
    places_[vertex].push_back({exact, edge, otherEdge, true});
}

bool TrisBoolOpCrossingPlaces::onSide_(const Place& place, const int* sides)
{
    for (int k = 0; k < 3; ++k)
        if (place.edge == sides[k] || (place.otherIsEdge && place.other == sides[k]))
            return true;
    return false;
}

const Vec3d* TrisBoolOpCrossingPlaces::placeIn(int vertex, const int* sides, int triangle) const
{
    const auto found = places_.find(vertex);
    if (found == places_.end())
        return nullptr;
    // A point on a side first: the side's pieces end there in the
    // neighbouring triangle too, so both see the point in the same place.
    for (const Place& place : found->second)
        if (onSide_(place, sides))
            return &place.exact;
    for (const Place& place : found->second)
        if (!place.otherIsEdge && place.other == triangle)
            return &place.exact;
    return nullptr;
}
