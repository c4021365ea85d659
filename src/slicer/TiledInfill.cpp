#include "slicer/TiledInfill.h"

#include "core/Model.h"
#include "geometry/GridCutModel.h"
#include "slicer/HollowCellGrid.h"

bool TiledInfill::build(const HollowCellGrid& grid, Model* cellModel, std::vector<InfillTriangle>& out)
{
    if (!cellModel || cellModel->_m_mesh.triangleCount() == 0)
        return false;
    GridCutModel unit;
    unit.cut(cellModel, planes, planes, planes);
    const QVector3D lo = cellModel->_m_boxMin;
    const QVector3D h = (cellModel->_m_boxMax - lo) / float(period);
    if (h.x() <= 0 || h.y() <= 0 || h.z() <= 0)
        return false;
    const QVector3D cell(float(grid.cellX), float(grid.cellY), float(grid.cellZ));
    const QVector3D origin(grid.originX, grid.originY, grid.originZ);
    const QVector3D scale = cell / h;
    for (int i = 0; i < int(grid.cells.size()); ++i) {
        const uint8_t value = grid.cells[size_t(i)];
        if (value != HollowCellGrid::open && value != HollowCellGrid::front)
            continue;
        int ix, iy, iz;
        grid.coordinatesOf(i, ix, iy, iz);
        const QVector3D centre = (QVector3D(float(ix), float(iy), float(iz)) + QVector3D(0.5f, 0.5f, 0.5f)) * cell
                                 + origin;
        const int ux = ix % period, uy = iy % period, uz = iz % period;
        const QVector3D unitCentre = (QVector3D(float(ux), float(uy), float(uz)) + QVector3D(0.5f, 0.5f, 0.5f)) * h
                                     + lo;
        const GridCutModel::Corners& piece = unit.cells[size_t(ux)][size_t(uy)][size_t(uz)];
        for (size_t k = 0; k + 2 < piece.size(); k += 3) {
            InfillTriangle t;
            for (int c = 0; c < 3; ++c)
                t.v[c] = (piece[k + size_t(c)] - unitCentre) * scale + centre;
            t.normal = QVector3D::normal(t.v[0], t.v[1], t.v[2]);
            out.push_back(t);
        }
    }
    return true;
}
