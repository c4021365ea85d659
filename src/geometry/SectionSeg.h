#pragma once

// One segment of a horizontal plane section, from (x0, y0) to (x1, y1).
struct SectionSeg
{
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
};
