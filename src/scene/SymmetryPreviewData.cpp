/*
 * Collects preview triangles as float meshes for another thread to draw. Each change is made under
 * the mutex and raises `changed`, which nothing here lowers again.
 */
#include "scene/SymmetryPreviewData.h"

#include <QMutexLocker>

#include "core/VertexFill.h"

SymmetryPreviewData* SymmetryPreviewData::getInstance()
{
    static SymmetryPreviewData* instance = new SymmetryPreviewData();
    return instance;
}

void SymmetryPreviewData::addTriangles(const std::vector<QVector3D>& corners)
{
    // Built before the lock is taken, so a reader waits only for the append. Seven corners reserve
    // 2 * 18 = 36 floats, and the loop runs for i = 0 and 3.
    QVector<float> mesh;
    mesh.reserve(int(corners.size() / 3) * 18);
    for (size_t i = 0; i + 2 < corners.size(); i += 3)
        appendTriangle(mesh, corners[i], corners[i + 1], corners[i + 2]);
    QMutexLocker lock(&mutex);
    meshes.append(mesh);
    changed = true;
}

void SymmetryPreviewData::clear()
{
    QMutexLocker lock(&mutex);
    meshes.clear();
    changed = true;
}

void SymmetryPreviewData::setModel(Model* previewModel)
{
    QMutexLocker lock(&mutex);
    model = previewModel;
    changed = true;
}
