#pragma once
// Writable view of a node's world vertices and its mesh's faces.

#include <cstdint>

struct mesh_triverts_ptr
{
    float* verts = nullptr;
    int32_t nverts = 0;
    int32_t* faces = nullptr;
    int32_t nfaces = 0;
};
