/*
 * Cuts a model's triangles in three passes: into x slabs, each slab along y, each of those along
 * z. One cutter serves all passes, so each result is fetched before the next cut starts. Every
 * intermediate list is dropped once consumed, and after cut only cells holds geometry.
 */
#include "geometry/GridCutModel.h"

#include <algorithm>

#include "core/MeshIterator.h"
#include "core/Model.h"
#include "geometry/ParalCutTris.h"

namespace {


enum Axis { zAxis = 0, xAxis = 1, yAxis = 2 };

} // namespace

GridCutModel::GridCutModel() : cutter(std::make_unique<ParalCutTris>()) {}

GridCutModel::~GridCutModel()
{
    clear();
}

void GridCutModel::clear()
{
    // Assigning new vectors gives up the old storage, where clear() on them would keep the
    // capacity. model and the plane counts stay as they were.
    corners = Corners();
    xSlabs = std::vector<Corners>();
    xySlabs = std::vector<std::vector<Corners>>();
    cells = std::vector<std::vector<std::vector<Corners>>>();
}

void GridCutModel::collectCorners_()
{
    corners.clear();
    corners.reserve(size_t(model->_m_mesh.indexCount()));
    MeshIterator it(&model->_m_mesh);
    QVector3D c[3];
    while (it.nextLiveTriangle(c))
        corners.insert(corners.end(), c, c + 3);
}

void GridCutModel::cut(Model* m, int countX, int countY, int countZ)
{
    clear();
    model = m;
    // A count of zero or less becomes one plane.
    nx = std::max(countX, 1);
    ny = std::max(countY, 1);
    nz = std::max(countZ, 1);
    const QVector3D lo = model->_m_boxMin;
    const QVector3D hi = model->_m_boxMax;

    collectCorners_();
    cutter->cut(corners, xAxis, lo.x(), hi.x(), nx);
    cutter->getResult(xSlabs);
    corners = Corners();

    // Sized by what the cutter returned, not by nx + 1.
    xySlabs.resize(xSlabs.size());
    for (size_t i = 0; i < xSlabs.size(); ++i) {
        cutter->cut(xSlabs[i], yAxis, lo.y(), hi.y(), ny);
        cutter->getResult(xySlabs[i]);
        xSlabs[i] = Corners();
    }
    xSlabs = std::vector<Corners>();

    cells.resize(xySlabs.size());
    for (size_t i = 0; i < xySlabs.size(); ++i) {
        cells[i].resize(xySlabs[i].size());
        for (size_t j = 0; j < xySlabs[i].size(); ++j) {
            cutter->cut(xySlabs[i][j], zAxis, lo.z(), hi.z(), nz);
            cutter->getResult(cells[i][j]);
            xySlabs[i][j] = Corners();
        }
    }
    xySlabs = std::vector<std::vector<Corners>>();
}
