#pragma once

#include <QVector3D>

#include <vector>

#include "slicer/InfillTriangle.h"

class GridCutModel;
class HollowCellGrid;
class Model;

// Infill made by repeating a small cell model through the open interior:
// the model's box is chopped into period^3 unit cells, and every interior
// grid cell receives a copy of one unit cell, scaled to the grid cell, so
// that the pattern repeats every period grid cells on each axis.
//
// The copies reach one cell into the wall band, so that the infill holds on
// to the wall, and where the filled cells end, the cut ends of the pattern
// are capped, since the slicer needs a closed surface. The cell model must be
// one closed surface (the union of its struts), whose sections on a plane
// nest; copies and caps meet corner to corner, so the infill is closed.
class TiledInfill
{
public:
    static constexpr int planes = 60;
    static constexpr int period = planes + 1;

    // False when the cell model holds no surface to tile.
    static bool build(const HollowCellGrid& grid, Model* cellModel, std::vector<InfillTriangle>& out);

    // The grid cells that receive a unit cell: the open interior, its front
    // and the wall cells next to the front (none on the grid's border),
    // less wall cells that would touch another filled cell only along an
    // edge.
    static std::vector<bool> filledCells(const HollowCellGrid& grid);

private:
    struct Tiling;
    // The cut edges of the pattern on the plane between grid cells
    // plane - 1 and plane along axis, joined into closed outlines.
    static std::vector<std::vector<QVector3D>> sectionOutlines_(const Tiling& tiling, int axis, int plane);
    // Caps every face between a filled and an empty cell.
    static void addCaps_(const Tiling& tiling, const std::vector<bool>& filled, std::vector<InfillTriangle>& out);
};
