#pragma once

class ElementMesh;
class MeshTopology;
struct Box3f;

// MeshTopology::buildFromBox on the thread pool, for meshes of a million
// triangles: the same vertices and triangles in the same order. Vertices are
// numbered in the order the triangles first use them.
class ParallelMeshTopology
{
public:
    // The mesh is only read; it must not change meanwhile.
    static void buildFromBox(MeshTopology& topology, ElementMesh* mesh, const Box3f& box);
};
