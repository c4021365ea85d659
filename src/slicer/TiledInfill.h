#pragma once

#include <vector>

#include "slicer/InfillTriangle.h"

class HollowCellGrid;
class Model;

// Infill made by repeating a small cell model through the open interior:
// the model's box is chopped into period^3 unit cells, and every interior
// grid cell receives a copy of one unit cell, scaled to the grid cell, so
// that the pattern repeats every period grid cells on each axis.
class TiledInfill
{
public:
    static constexpr int planes = 60;
    static constexpr int period = planes + 1;

    // False when the cell model holds no surface to tile.
    static bool build(const HollowCellGrid& grid, Model* cellModel, std::vector<InfillTriangle>& out);
};
