#pragma once

#include <QMatrix4x4>
#include <QVector>
#include <QVector3D>

#include "core/Vec3d.h"

class Model;

// The model's mesh coordinates and box as they were before a hollow, with
// the record of the drop onto the plate made for them. The hollow moves the
// mesh to the new surface's centre, and moving it back by the opposite
// offset does not give the same floats: the undo writes these back instead.
// The drop's record goes back with them, so that a redo drops the new
// surface onto the plate again. The vertex lists are shared with the mesh
// until the hollow first moves them.
class DigEmptyKeptCoordinates
{
public:
    // Under the model's lock.
    explicit DigEmptyKeptCoordinates(const Model& model);

    // Under the model's lock, once the undo has put back the triangles the
    // hollow removed and taken away the elements it added. Writes the
    // position and the drop's record back too where withPosition is set. False, changing nothing,
    // where the mesh no longer has the elements and vertices it had.
    bool restoreInto(Model& model, bool withPosition) const;

    // Whether the mesh has the elements and vertex counts it had, so that
    // restoreInto can write them back.
    bool fits(const Model& model) const;

private:
    QVector<QVector<QVector3D>> vertices_;
    QVector3D position_;
    QVector3D boxMin_, boxMax_, boxSize_, boxCentre_;
    bool forceDrop_;
    QMatrix4x4 dropRotation_;
    float dropLift_;
    float dropSizeZ_;
    Vec3d dropScale_;
};
