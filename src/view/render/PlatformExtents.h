#pragma once

// The platform as the platform pass last drew it: width and depth, and per
// side the distance from the platform centre to the printable border (half
// the width or depth, less that side's build-area offset when offsets are
// on). The pass rewrites it every frame before it draws; "platform" reads
// it. Render thread only.
struct PlatformExtents
{
    float width = 10.0f;
    float depth = 10.0f;
    float leftEdge = 10.0f;
    float rightEdge = 10.0f;
    float topEdge = 10.0f;
    float bottomEdge = 10.0f;

    static PlatformExtents& current();
};
