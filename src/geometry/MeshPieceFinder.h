#pragma once

#include <QVector3D>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

class ModelStruct;

// Splits a triangle set into its pieces: by shared welded edges, or by a
// voxel grid in which triangles whose surfaces come within about one cell of
// each other belong together.
class MeshPieceFinder
{
public:
    using Triangle = std::array<QVector3D, 3>;

    // Default cell and the bound on the number of cells of the grid.
    static constexpr float defaultCell = 0.3f;
    static constexpr double cellBound = 20000000.0;

    // Triangle indices of each edge-connected piece, each piece in the
    // order its triangles were reached. Stops early when cancelled is set.
    static std::vector<std::vector<int>> byEdges(const ModelStruct& mesh, const std::atomic<bool>* cancelled = nullptr,
                                                 void (*progress)(void*, float) = nullptr, void* sink = nullptr);

    // Piece number (from 1) of every triangle by the voxel grid; returns the
    // number of pieces.
    static int byGrid(const std::vector<Triangle>& triangles, const QVector3D& boxMin, const QVector3D& boxMax,
                      std::vector<int>& pieceOfTriangle);

    // Cell size for a box of that extent: 0.3, or larger so that the grid
    // stays near the bound; also for boxes flat along one or two axes.
    static double cellSizeFor(const QVector3D& extent);
};
