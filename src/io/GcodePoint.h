#pragma once

// One visited position of a G-code file, in file units.
struct GcodePoint
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float extrusion = 0.0f;  // the unset marker for moves that deposit nothing
    float feed = 0.0f;
    int tool = 0;
};
