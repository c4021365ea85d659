#pragma once

// Run settings of a small printer for slicing tests that look at pixels.

#include "slicer/SliceRunSettings.h"

#include <memory>

namespace SmallPrinter {

// A 20 x 12 x 50 mm printer with 0.1 mm layers and the given resolution.
inline SliceRunSettings settings(int resolutionX, int resolutionY, bool antiAliasing = true)
{
    SliceRunSettings s;
    s.machineWidth = 20;
    s.machineDepth = 12;
    s.machineHeight = 50;
    s.resolutionX = resolutionX;
    s.resolutionY = resolutionY;
    s.current.layerHeight = 0.1;
    s.current.maxGreyLevel = 255;
    s.current.bAntiAliasing = antiAliasing;
    auto walk = std::make_shared<LayerWalkInputs>();
    walk->currentProfile = walk->defaultProfile = "current";
    walk->profiles["current"] = s.current;
    walk->buildHeight = s.machineHeight;
    s.walk = walk;
    return s;
}

} // namespace SmallPrinter
