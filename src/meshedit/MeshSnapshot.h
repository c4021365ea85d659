#pragma once

#include <QMatrix4x4>
#include <QVector3D>

#include <memory>
#include <vector>

#include "core/ElementMesh.h"
#include "core/Model.h"
#include "core/Vec3d.h"

// A model's main mesh together with the placement that goes with it, kept so
// that an edit can be taken back (and put again) vertex for vertex: edits
// bake pending turns and recentre the mesh, which no triangle list undoes.
// The lift above the plate is not part of it: no edit changes it, and
// support mode raises or lowers the model between an edit and its undo,
// under supports built for the lift of that moment.
class MeshSnapshot
{
public:
    MeshSnapshot() = default;
    MeshSnapshot(const MeshSnapshot&) = delete;
    MeshSnapshot& operator=(const MeshSnapshot&) = delete;

    // Copies the model's state; the caller holds no lock on it.
    void take(Model* model);
    // Puts the copied state back into the model (under its lock) and marks
    // its buffers and slicing tables stale.
    void restoreInto(Model* model) const;
    bool empty() const { return !taken_; }

private:
    bool taken_ = false;
    ElementMesh mesh_;
    QVector3D position_;
    QVector3D boxMax_, boxMin_, boxSize_, boxCentre_;
    Vec3d scale_{1, 1, 1};
    Vec3d referenceScale_{1, 1, 1};
    QMatrix4x4 rotationMatrix_;
    std::vector<RotationStep> rotationSteps_;
    std::vector<RotationStep> previousRotationSteps_;
    Vec3d localXAxis_{1, 0, 0};
    Vec3d localZAxis_{0, 0, 1};
    // The elements of the inner shell go with the mesh they index, and the
    // mark that supports read them by with them.
    bool hollowed_ = false;
    int32_t innerShellFirst_ = -1;
    int32_t innerShellLast_ = -1;
};
