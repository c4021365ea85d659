#pragma once

#include <QString>
#include <QVector3D>

#include "core/ElementMesh.h"
#include "core/Model.h"
#include "core/ModelSet.h"

// Models the tests build themselves and place in the scene.
namespace scenemodels {

// The twelve outward-wound triangles of the axis-aligned box from lo to hi,
// the bottom first.
inline void addBoxTriangles(ElementMesh& mesh, const QVector3D& lo, const QVector3D& hi)
{
    const QVector3D c[8] = {{lo.x(), lo.y(), lo.z()}, {hi.x(), lo.y(), lo.z()}, {hi.x(), hi.y(), lo.z()},
                            {lo.x(), hi.y(), lo.z()}, {lo.x(), lo.y(), hi.z()}, {hi.x(), lo.y(), hi.z()},
                            {hi.x(), hi.y(), hi.z()}, {lo.x(), hi.y(), hi.z()}};
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& f : faces)
        mesh.addTriangle(c[f[0]], c[f[1]], c[f[2]]);
}

// Finishes a model whose mesh the test built (its loaded size is that
// mesh's size) and adds it to the scene over (x, y), resting on the plate.
inline Model* placeInScene(Model* model, float x = 0, float y = 0)
{
    model->finishMeshUpdate(false, false);
    model->saveLoadedSize();
    model->_m_position.setX(x);
    model->_m_position.setY(y);
    ModelSet::getInstance()->addModel(model);
    return model;
}

// A closed box of the given size centred over (x, y), added to the scene.
inline Model* addBox(const QVector3D& size, float x = 0, float y = 0, const QString& name = QStringLiteral("box.stl"))
{
    auto* model = new Model(name);
    addBoxTriangles(model->_m_mesh, -size / 2, size / 2);
    return placeInScene(model, x, y);
}

} // namespace scenemodels
