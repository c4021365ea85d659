#pragma once
// One triangle in space with its face index, and the two helpers the scene
// needs: moving it by a matrix and snapping a point to its edge lines.

#include "trimesh/TriMesh.h"

#include <cstdint>

class Triangle3D
{
public:
    trimesh::Vec<3, float> normal;
    trimesh::Vec<3, float> verts[3];
    trimesh::Vec<3, float> extra[2]; // not read by the scene
    bool flag = false;               // not read by the scene
    int32_t face_id = -1;

    // Corners become m * (P, 1) with the upper three rows of the column-major
    // matrix; without keep_winding the last two corners are swapped.
    static Triangle3D Transform(Triangle3D* source, const float* m, bool keep_winding);

    // Nearest point on the (unclamped) lines through the edges; points close
    // to a corner snap to it.
    trimesh::Vec<3, float> closetToEdge(const trimesh::Vec<3, float>& p) const;
};
