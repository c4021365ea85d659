#pragma once

#include <QMutexLocker>
#include <QVector3D>

#include <vector>

#include "core/MeshIterator.h"
#include "core/Model.h"

// The corners of a model's live triangles, three a triangle in mesh order:
// what a test compares before and after an operation. Read under the model's
// lock, as jobs may be rewriting the mesh meanwhile.
inline std::vector<QVector3D> cornersInMeshOrder(Model* model)
{
    QMutexLocker lock(&model->_m_mutex);
    std::vector<QVector3D> out;
    MeshIterator it(&model->_m_mesh);
    QVector3D corners[3];
    while (it.nextLiveTriangle(corners))
        out.insert(out.end(), corners, corners + 3);
    return out;
}
