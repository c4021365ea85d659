#pragma once

#include <QVector2D>

#include <memory>
#include <utility>
#include <vector>

class FootprintGrid;
class Model;

// The outline of a model's shadow on the platform: the model's triangles,
// seen from above, are rasterised onto a grid over its bounding box and the
// outer boundary of the covered cells is traced into closed polygons
// (counter-clockwise, last point equal to the first). Holes of the shadow
// are not traced. Coordinates are those of the model's mesh.
class ModelFootprint
{
public:
    ModelFootprint();
    ~ModelFootprint();
    ModelFootprint(const ModelFootprint&) = delete;
    ModelFootprint& operator=(const ModelFootprint&) = delete;

    // Replaces any previous grid. A box without area lays no grid: the
    // footprint then has no outline.
    void compute(Model* model, int cellCount);
    // One closed polygon per traced contour; empty without a grid.
    void outlines(std::vector<std::vector<QVector2D>>& result);

    const FootprintGrid* grid() const { return grid_.get(); }

private:
    void rasterizeMesh();
    void rasterizeSegment(const QVector2D& a, const QVector2D& b, std::vector<std::pair<int, int>>& list);
    void floodOutside_();
    // False when the walk did not come back to its start within its bound.
    bool traceContour_(int x, int y, std::vector<QVector2D>& polygon, std::vector<std::pair<int, int>>& cellsUsed);
    QVector2D corner_(int x, int y, int corner) const;
    void freeGrid();

    Model* model = nullptr;
    int cellCount = 0;
    std::unique_ptr<FootprintGrid> grid_;
    std::vector<std::pair<int, int>> floodList;
};
