#pragma once

#include <cstdint>

// The separate lit areas of one layer image and their measures, as the zip
// image writers store them per layer.
struct LayerAreaInfo
{
    int totalPixel = 0;
    int maxArea = 0;
    int minArea = 0;
    int minX = 0;
    int minY = 0;
    int maxX = 0;
    int maxY = 0;
    int areaCount = 0;
};

// Areas are 4-connected groups of non-zero pixels started from the inner
// pixels (border pixels join an area but never start one or move the box).
// Every result is 0 when no area is found.
LayerAreaInfo computeLayerAreaInfo(const uint16_t* image, int width, int height);
