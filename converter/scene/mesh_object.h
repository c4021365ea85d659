#pragma once
// A shared mesh as the scene holds it: file name, mesh matrix and box, and
// the bookkeeping a renderer needs to delete the GPU objects it made.

#include "scene/gpu_resource.h"
#include "scene/mesh_triverts_constptr.h"
#include "trimesh/TriMesh.h"

#include <functional>
#include <memory>
#include <string>

class mesh_object
{
public:
    gpu_resource gpu;
    bool gl_created = false;
    std::function<bool(mesh_object&)> delOpt_func;
    std::shared_ptr<trimesh::TriMesh> trimesh;
    std::string filename;
    float matrix[16];
    trimesh::Box<3, float> bbox;

    mesh_object();
    // name null: the file name becomes "unknow".
    mesh_object(std::shared_ptr<trimesh::TriMesh> mesh, const std::string* name);
    // The copy shares the mesh and the GPU ids but gets no delete callback,
    // so only the original deletes the GPU objects.
    mesh_object(const mesh_object& other);
    mesh_object& operator=(const mesh_object&) = delete;
    virtual ~mesh_object();

    // Bit 0: move the box centre to the origin; with bit 1 also, the box
    // bottom goes to z = 0 instead of its centre.
    void post_matrix_process(unsigned flags);
    // Base name without directory and extension.
    std::string getFileName() const;
    mesh_triverts_constptr getTriVerts() const;

    bool create_gl_resource(std::function<bool(mesh_object&)> f);
    bool render(std::function<bool(const mesh_object&)> f) const;
    bool set_delOpt_Func(std::function<bool(mesh_object&)> f);
    bool release_gl_resource();
};
