#pragma once

#include <random>
#include <vector>

#include "core/Vec2i.h"
#include "TestShapes.h"

// Random loops that meet in the degenerate ways the exact polygon tools must
// get right, drawn from the caller's generator so that a seed names a case.
namespace CrowdedLoops {

// Loops of a random number of corners (from minCorners to maxCorners), each
// at a random point of a coarse grid of cornerMax + 1 steps of snap on a
// side: they share corners, put corners on edges, run along each other and
// cross. Loop k stands shiftSteps * k steps right of the first; all stand
// offset from the origin in x and y.
struct SnappedLoops
{
    int loops = 3;
    int snap = 1;
    int cornerMax = 12;
    int minCorners = 1;
    int maxCorners = 9;
    int shiftSteps = 5;
    int offset = 0;
};

inline std::vector<std::vector<Vec2i>> snapped(std::mt19937& random, const SnappedLoops& shape)
{
    std::uniform_int_distribution<int> corner(0, shape.cornerMax);
    std::uniform_int_distribution<int> corners(shape.minCorners, shape.maxCorners);
    std::vector<std::vector<Vec2i>> paths;
    for (int loop = 0; loop < shape.loops; ++loop) {
        std::vector<Vec2i> path;
        const int n = corners(random);
        for (int k = 0; k < n; ++k)
            path.push_back(Vec2i(shape.offset + shape.snap * corner(random) + loop * shape.snap * shape.shiftSteps,
                                 shape.offset + shape.snap * corner(random)));
        paths.push_back(path);
    }
    return paths;
}

// Rings nested in threes, each third one gap further in, their corners
// moved by up to jitter in x and y: where the jitter comes near the gap
// they cross now and then. Ring k has sides + sidesStep * k corners; each
// three stand spacing further right.
struct JitteredRings
{
    int rings = 6;
    int sides = 200;
    int sidesStep = 37;
    int radius = 3000;
    int gap = 20;
    int spacing = 7000;
    int jitter = 10;
    int offset = 0;
};

inline std::vector<std::vector<Vec2i>> jittered(std::mt19937& random, const JitteredRings& shape)
{
    std::uniform_int_distribution<int> jitter(-shape.jitter, shape.jitter);
    std::vector<std::vector<Vec2i>> paths;
    for (int loop = 0; loop < shape.rings; ++loop) {
        std::vector<Vec2i> path =
            TestShapes::regularPolygon(shape.sides + shape.sidesStep * loop, shape.radius - (loop % 3) * shape.gap,
                                       {shape.offset + (loop / 3) * shape.spacing, shape.offset}, 0.1 * loop);
        for (Vec2i& p : path)
            p = Vec2i(p.x + jitter(random), p.y + jitter(random));
        paths.push_back(path);
    }
    return paths;
}

} // namespace CrowdedLoops
