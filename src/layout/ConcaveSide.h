#pragma once

// A stretch of a footprint's convex hull under which the outline falls back
// deeply, like the inside of a horseshoe; another footprint may hook in.
struct ConcaveSide
{
    // The hull edge from hull point edge to the next one.
    int edge = 0;
    // How far the free space reaches under the edge, millimetres.
    float depth = 0.0f;
    float lengthSquared = 0.0f;
    // The smaller free run from the edge's ends outward to the rectangle.
    float rectGap = 0.0f;
};
