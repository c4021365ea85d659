/*
 * Copies a model's mesh, placement and inner-shell marks out and back in, each direction under one
 * hold of the model's mutex so that the fields always belong to the same moment. Restoring copies
 * and leaves the snapshot intact, so the same one can be put back repeatedly.
 */
#include "meshedit/MeshSnapshot.h"

#include <QMutexLocker>

void MeshSnapshot::take(Model* model)
{
    QMutexLocker lock(&model->_m_mutex);
    mesh_.copyFrom(model->_m_mesh);
    position_ = model->_m_position;
    boxMax_ = model->_m_boxMax;
    boxMin_ = model->_m_boxMin;
    boxSize_ = model->_m_boxSize;
    boxCentre_ = model->_m_boxCentre;
    scale_ = model->_m_scale;
    referenceScale_ = model->_m_referenceScale;
    rotationMatrix_ = model->_m_rotationMatrix;
    rotationSteps_ = model->_m_rotationSteps;
    previousRotationSteps_ = model->_m_previousRotationSteps;
    localXAxis_ = model->_m_localXAxis;
    localZAxis_ = model->_m_localZAxis;
    hollowed_ = model->_m_hollowed;
    innerShellFirst_ = model->_m_innerShellFirst;
    innerShellLast_ = model->_m_innerShellLast;
    taken_ = true;
}

void MeshSnapshot::restoreInto(Model* model) const
{
    // A snapshot never taken holds an empty mesh and unit scales; restoring it would wipe the
    // model.
    if (!taken_)
        return;
    QMutexLocker lock(&model->_m_mutex);
    model->_m_mesh.copyFrom(mesh_);
    model->_m_position = position_;
    model->_m_boxMax = boxMax_;
    model->_m_boxMin = boxMin_;
    model->_m_boxSize = boxSize_;
    model->_m_boxCentre = boxCentre_;
    model->_m_scale = scale_;
    model->_m_referenceScale = referenceScale_;
    model->_m_rotationMatrix = rotationMatrix_;
    model->_m_rotationSteps = rotationSteps_;
    model->_m_previousRotationSteps = previousRotationSteps_;
    model->_m_localXAxis = localXAxis_;
    model->_m_localZAxis = localZAxis_;
    model->_m_hollowed = hollowed_;
    model->_m_innerShellFirst = innerShellFirst_;
    model->_m_innerShellLast = innerShellLast_;
    // Marked while the lock is still held, so whoever locks next finds the restored mesh already
    // flagged as stale.
    model->setBufferDirty(true);
    model->resetSlicePreprocess(true);
}
