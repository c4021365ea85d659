/*
 * Answers both queries through one visitor walk over the mesh's crossed triangles, where the
 * visitor's true or false decides whether a hit settles the matter.
 */
#include "tools/AutoModelRepairCrossings.h"

AutoModelRepairCrossings::AutoModelRepairCrossings(const std::vector<QVector3D>& vertices,
                                                   const std::vector<Triangle>& triangles)
    : body_(vertices)
{
    body_.reset(triangles);
}

bool AutoModelRepairCrossings::crosses(const std::array<QVector3D, 3>& points, const Triangle& corners,
                                       const std::unordered_set<int>* passable) const
{
    // With passable null, the first triangle met counts; one found in the set yields false, so the
    // search goes on past it.
    return body_.forEachCrossed(points, corners, [passable](int i) { return !passable || passable->count(i) == 0; });
}

std::vector<int> AutoModelRepairCrossings::crossedBy(int triangle) const
{
    const Triangle& t = body_.triangle(triangle);
    std::vector<int> crossed;
    body_.forEachCrossed(body_.pointsOf(t), t, [&](int i) {
        crossed.push_back(i);
        // False after each hit keeps the walk going, so the list gets them all.
        return false;
    });
    return crossed;
}
