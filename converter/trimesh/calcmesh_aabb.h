#pragma once
// Bounding boxes of vertex arrays (x, y, z floats per point) and in-place
// transforms by a column-major 4 x 4 matrix. Large arrays are split over
// one task per hardware thread.

#include "trimesh/TriMesh.h"

#include <cstdint>

namespace calc_aabb_funcs {

trimesh::Box<3, float> aabb_vertsptr(const float* verts, int64_t n);
trimesh::Box<3, float> aabb_trimesh(const trimesh::TriMesh& mesh);
// Affine transform: the matrix's fourth row is not used.
trimesh::Box<3, float> update_mesh_verts(float* verts, int64_t n, const float* matrix);
// Projective transform: every point is divided by its w.
trimesh::Box<3, float> update_mesh_verts_eigen(float* verts, int64_t n, const float* matrix);

} // namespace calc_aabb_funcs
