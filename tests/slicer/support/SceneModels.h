#pragma once

// Scene models and supports for the slicer's tests, put straight into the
// model list and the support set.

#include "core/Model.h"
#include "core/ModelSet.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"
#include "supportmode/SupportSet.h"
#include "../../support/MeshGenerators.h"

namespace SceneModels {

// A model of the triangles, centred at (x, y) on the plate.
inline Model* addModel(const MeshGenerators::TriangleList& triangles, float x = 0, float y = 0, float lift = 0)
{
    auto* model = new Model("part.stl");
    MeshGenerators::addTo(model->_m_mesh, triangles);
    model->finishMeshUpdate(false, false);
    model->_m_position.setX(x);
    model->_m_position.setY(y);
    model->_m_lift = lift;
    ModelSet::getInstance()->addModel(model);
    return model;
}

// A cube support part in the model's own frame.
inline SupportPart* addSupportPart(Model* model, const QVector3D& min, float size, int type = 1)
{
    auto* part = new SupportPart;
    part->type = type;
    MeshGenerators::addTo(part->mesh, MeshGenerators::cube(min, size));
    SupportSet::getInstance()->getSupportGroup(model->_m_id)->parts.append(part);
    return part;
}

inline void clear()
{
    ModelSet* models = ModelSet::getInstance();
    for (Model* model : models->models()) {
        models->removeModel(model);
        delete model;
    }
    qDeleteAll(SupportSet::getInstance()->supportGroups);
    SupportSet::getInstance()->supportGroups.clear();
}

} // namespace SceneModels
