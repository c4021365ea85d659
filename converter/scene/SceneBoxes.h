#pragma once
// Box helpers shared by the nodes, instances and the scene root.

#include "trimesh/TriMesh.h"

namespace SceneBoxes {

// Both valid and touching or overlapping on every axis.
bool overlaps(const trimesh::Box<3, float>& a, const trimesh::Box<3, float>& b);
// The box spanned by min + d and max + d, marked valid.
trimesh::Box<3, float> translated(const trimesh::Box<3, float>& box, const trimesh::Vec<3, float>& d);

} // namespace SceneBoxes
