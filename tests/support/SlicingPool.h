#pragma once

// A model of the slicing tests: the triangles as a mesh binned for cuts
// along z, added to a job pool.

#include "core/ElementMesh.h"
#include "slicer/SlicerElement.h"
#include "slicer/SlicerJobPool.h"
#include "MeshGenerators.h"

// Fills mesh, which must outlive the pool's use of it, and returns the
// pool's new model.
inline const SlicerElement& addSlicedModel(SlicerJobPool& pool, ElementMesh& mesh,
                                           const MeshGenerators::TriangleList& triangles)
{
    MeshGenerators::addTo(mesh, triangles);
    mesh.preProcessSlicer(2, 0.5);
    SlicerElement e;
    e.mesh = &mesh;
    mesh.boundingBox(&e.boxMin, &e.boxMax);
    pool.models.push_back(e);
    return pool.models.back();
}
