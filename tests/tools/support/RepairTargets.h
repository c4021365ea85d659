#pragma once

// Models for the automatic repair's tests, and what its runs leave on them.

#include <QMutexLocker>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "support/MeshGenerators.h"

namespace RepairTargets {

// A selected, visible model of exactly these triangles (left where they
// are), in the scene.
inline Model* addModel(const MeshGenerators::TriangleList& triangles)
{
    auto* model = new Model("mesh.stl");
    MeshGenerators::addTo(model->_m_mesh, triangles);
    model->_m_selected = true;
    ModelSet::getInstance()->addModel(model);
    return model;
}

// How many repairs the model's undo list holds: a repair job appends its
// backup under the model's lock when it is done with the model.
inline int backupCount(Model* model)
{
    QMutexLocker lock(&model->_m_mutex);
    return model->_m_autoRepairBackups.size();
}

} // namespace RepairTargets
