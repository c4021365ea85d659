#pragma once
// Column-major 4 x 4 float matrices and x, y, z, w quaternions as the scene
// nodes use them.

#include "trimesh/TriMesh.h"

namespace SceneMatrix {

void identity(float* m);
void copy(const float* from, float* to);
// out = a * b; out may be a or b.
void multiply(const float* a, const float* b, float* out);
// Cofactor inverse; a singular matrix gives non-finite entries.
void invert(const float* m, float* out);
// True when every element is within tol of the other's.
bool near(const float* a, const float* b, float tol);
// T(p) * R(q) * S(s), with R from the unit-quaternion formula, q not
// normalised.
void translate_rotate_scale(const trimesh::Vec<3, float>& p, const trimesh::Vec<4, float>& q,
                            const trimesh::Vec<3, float>& s, float* out);
void translation(const trimesh::Vec<3, float>& t, float* out);
void diagonal(const trimesh::Vec<3, float>& d, float* out);
// Quaternion product a * b: b's rotation first, then a's.
trimesh::Vec<4, float> quat_multiply(const trimesh::Vec<4, float>& a, const trimesh::Vec<4, float>& b);
// Rotation by deg degrees about the (not normalised) axis.
trimesh::Vec<4, float> quat_axis_angle(float ax, float ay, float az, float deg);

} // namespace SceneMatrix
