/*
 * Supplies the tests with a box mesh made of plain triangles and with a way to empty the shared
 * scene.
 */
#include "core/support/BoxMesh.h"

#include "core/ElementMesh.h"
#include "core/Model.h"
#include "core/ModelSet.h"

void addBoxTriangles(ElementMesh& mesh, const QVector3D& lo, const QVector3D& hi)
{
    // Corners 0 to 3 run round the bottom, and 4 to 7 lie above them in the same order.
    const QVector3D c[8] = {{lo.x(), lo.y(), lo.z()}, {hi.x(), lo.y(), lo.z()},
                            {hi.x(), hi.y(), lo.z()}, {lo.x(), hi.y(), lo.z()},
                            {lo.x(), lo.y(), hi.z()}, {hi.x(), lo.y(), hi.z()},
                            {hi.x(), hi.y(), hi.z()}, {lo.x(), hi.y(), hi.z()}};
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& f : faces)
        mesh.addTriangle(c[f[0]], c[f[1]], c[f[2]]);
}

void clearScene()
{
    ModelSet* scene = ModelSet::getInstance();
    for (Model* model : scene->models()) {
        // The model leaves the scene first, so the scene never holds a deleted pointer.
        scene->removeModel(model);
        delete model;
    }
}
