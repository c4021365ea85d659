#pragma once
// Comparisons of the converter's vectors and matrices for the scene tests,
// and the vector type in their data tables.

#include "trimesh/TriMesh.h"

#include <QMetaType>

Q_DECLARE_METATYPE(trimesh::vec3)

namespace VecChecks {

// Within tolerance of each other: the distance, not each coordinate.
inline bool near(const trimesh::vec3& a, const trimesh::vec3& b, float tolerance = 1e-4f)
{
    return trimesh::dist(a, b) < tolerance;
}

// The translation of a column-major 4x4 matrix.
inline trimesh::vec3 translation(const float* m) { return trimesh::vec3(m[12], m[13], m[14]); }

} // namespace VecChecks
