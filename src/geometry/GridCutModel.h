#pragma once

#include <QVector3D>

#include <memory>
#include <vector>

class Model;
class ParalCutTris;

// Chops a model's surface into a regular grid of cells: slabs along x, each
// slab along y, each of those along z. Every cell holds the open piece of
// surface inside it as a flat triangle list (three corners per triangle).
class GridCutModel
{
public:
    using Corners = std::vector<QVector3D>;

    GridCutModel();
    ~GridCutModel();
    GridCutModel(const GridCutModel&) = delete;
    GridCutModel& operator=(const GridCutModel&) = delete;

    // nx, ny, nz planes per axis (at least 1 each) over the model's stored
    // box, giving (nx + 1) x (ny + 1) x (nz + 1) cells.
    void cut(Model* model, int nx, int ny, int nz);
    void clear();

    Model* model = nullptr;
    std::unique_ptr<ParalCutTris> cutter;
    int nx = 0;
    int ny = 0;
    int nz = 0;
    Corners corners;
    std::vector<Corners> xSlabs;
    std::vector<std::vector<Corners>> xySlabs;
    // cells[i][j][k] for x, y and z.
    std::vector<std::vector<std::vector<Corners>>> cells;

private:
    void collectCorners_();
};
