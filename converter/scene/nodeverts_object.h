#pragma once
// A node's world-space copy of its mesh's vertices, the world matrix they
// are computed with and their box. Empty vertices mean "not computed yet".

#include "trimesh/TriMesh.h"

#include <memory>
#include <vector>

class nodeverts_object
{
public:
    using TransformFunc = trimesh::Box<3, float> (*)(float* verts, long count, const float* matrix);

    std::vector<float> verts;
    float matrix[16];
    trimesh::Box<3, float> bbox;
    TransformFunc transf_func;

    nodeverts_object();
    nodeverts_object(const nodeverts_object& other);
    nodeverts_object& operator=(const nodeverts_object& other);

    // Transforms the held vertices in place by m; m becomes the world matrix.
    void freshMatrix(const float* m);
    void freshOriginVerts(const std::shared_ptr<trimesh::TriMesh>& mesh, const float* m);
    void freshbbox();
    bool isDirty(const float* m) const;
    void getRowMatrix(float* out) const;
    // Keeps a translated valid box but drops the vertices.
    void moveBBox(const trimesh::Vec<3, float>& d);
    bool isBBoxDirty() const { return bbox.valid; }
    bool isVertsDirty() const { return verts.empty(); }
    void resetBBox();
};
