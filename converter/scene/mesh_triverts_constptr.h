#pragma once
// Read-only view of a mesh's vertices and faces for merging; valid only while
// the lists it points into stay unchanged.

#include <cstdint>

struct mesh_triverts_constptr
{
    const float* verts = nullptr; // 3 floats per vertex
    int32_t nverts = 0;
    const int32_t* faces = nullptr; // 3 indices per face
    int32_t nfaces = 0;
    const float* vcolors = nullptr;   // 4 floats per vertex, or null
    const float* texcoords = nullptr; // 2 floats per vertex, or null
    bool keep_winding = true;         // false: append faces with their last two indices swapped
};
