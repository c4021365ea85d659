/*
 * Goes from mesh to topology to structure: the topology is built under the mesh lock, and
 * everything after it reads that private copy, so the lock is not held while the triangles are
 * added.
 */
#include "meshedit/ModelRepairStructure.h"

#include <QMutexLocker>

#include "core/MeshTopology.h"
#include "core/Model.h"
#include "geometry/ModelStruct.h"
#include "tools/AutoModelRepairTopology.h"

std::unique_ptr<ModelStruct> ModelRepairStructure::of(Model* model)
{
    // No distance welds here: the vertices come from the repair's topology.
    auto structure = std::make_unique<ModelStruct>(0.0f);
    structure->model = model;
    MeshTopology topology;
    {
        // The GUI thread rewrites the mesh under this lock.
        QMutexLocker lock(&model->_m_mutex);
        AutoModelRepairTopology::build(topology, model->_m_mesh);
    }
    // Moved out before the loop, which therefore takes corners from structure->vertices and only
    // the indices from the topology.
    structure->vertices = std::move(topology.vertices);
    structure->triangles.reserve(topology.triangles.size());
    for (const TopologyTriangle& t : topology.triangles) {
        QVector3D corners[3];
        for (int k = 0; k < 3; ++k)
            corners[k] = structure->vertices[size_t(t.v[k])];
        const int32_t indices[3] = {t.v[0], t.v[1], t.v[2]};
        structure->addTriangle(corners, QVector3D::normal(corners[0], corners[1], corners[2]), indices, 0);
    }
    return structure;
}
