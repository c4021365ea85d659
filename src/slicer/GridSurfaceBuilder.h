#pragma once

#include <QVector3D>

#include <utility>
#include <vector>

#include "slicer/GridFace.h"
#include "slicer/InfillTriangle.h"

class HollowCellGrid;

// Lattice infill of a hollowed model: square beams along the three grid
// axes through the open interior, each reaching into the wall at both ends
// so that the lattice is anchored. The beams of one block (two by two lines)
// make one closed solid; where blocks of different axes cross nothing is
// merged.
class GridSurfaceBuilder
{
public:
    using FaceList = std::vector<GridFace>;
    // One face list per grid line: x lines by (iy, iz), y lines by (ix, iz),
    // z lines by (ix, iy).
    struct FaceTables
    {
        std::vector<FaceList> x, y, z;
    };

    static constexpr int beamCells = 2;
    // How far, in cells, a beam reaches past the interior into the wall.
    static constexpr double reach = 1.6;

    // The faces where the open interior meets the kept wall-front cells.
    static FaceTables collectFaces(const HollowCellGrid& grid, const std::vector<int>& wallFront);
    // Cells between beams for a density in percent (clamped to 1..100).
    static int spacingFor(float density);
    // (start, end) pairs of one sorted line: an opening starts a run, the
    // next closing ends it; a run left open makes no pair.
    static FaceList pairFaces(const FaceList& sorted);

    // Builds the beams; the face tables are emptied.
    void build(FaceTables& faces, const HollowCellGrid& grid, float density, std::vector<InfillTriangle>& out);

    // Lattice line flags, shaped like the face tables (kept for inspection).
    std::vector<bool> xFlags, yFlags, zFlags;

private:
    void flagLatticeLines_(const HollowCellGrid& grid, int pitch);
    void addBeams_(int axis, std::vector<FaceList>& lines, const std::vector<bool>& flags, int outer, int inner,
                   const HollowCellGrid& grid);
    using Runs = std::vector<std::pair<float, float>>;
    struct Column
    {
        int r, q;
        Runs runs; // along the axis
    };
    struct Block
    {
        int axis;
        std::vector<Column> columns;
    };
    void addBlock_(const Block& block, const HollowCellGrid& grid);
    static void keepDiagonalsApart_(const Block& block, std::vector<std::vector<bool>>& covered);
    // One face of the box [lo, hi]: across axis k on its low (sign -1) or
    // high side, facing out.
    void addFace_(int k, int sign, const QVector3D& lo, const QVector3D& hi);
    void addQuad_(const QVector3D& a, const QVector3D& b, const QVector3D& c, const QVector3D& d,
                  const QVector3D& normal);

    std::vector<InfillTriangle>* out_ = nullptr;
};
