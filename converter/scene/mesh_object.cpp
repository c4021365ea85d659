#include "scene/mesh_object.h"

#include "scene/SceneBoxes.h"
#include "scene/SceneMatrix.h"

#include <algorithm>

mesh_object::mesh_object()
{
    SceneMatrix::identity(matrix);
}

mesh_object::mesh_object(std::shared_ptr<trimesh::TriMesh> mesh, const std::string* name)
    : trimesh(std::move(mesh))
    , filename(name ? *name : std::string("unknow"))
{
    SceneMatrix::identity(matrix);
    bbox = trimesh->bbox;
}

mesh_object::mesh_object(const mesh_object& other)
    : gpu(other.gpu)
    , gl_created(other.gl_created)
    , trimesh(other.trimesh)
    , filename(other.filename)
    , bbox(other.bbox)
{
    SceneMatrix::copy(other.matrix, matrix);
}

mesh_object::~mesh_object()
{
    if (gl_created && gpu.gpu_id != 0 && delOpt_func) delOpt_func(*this);
}

void mesh_object::post_matrix_process(unsigned flags)
{
    if (flags == 0) return;
    trimesh::Vec<3, float> c = bbox.valid ? (bbox.min + bbox.max) / 2.0f : trimesh::Vec<3, float>();
    if (!(flags & 1u)) return;
    if (flags & 2u) c[2] = bbox.min[2];
    for (int i = 0; i < 3; ++i) matrix[12 + i] -= c[i];

    bbox = SceneBoxes::translated(bbox, -c);
}

std::string mesh_object::getFileName() const
{
    std::string name = filename;
    std::replace(name.begin(), name.end(), '/', '\\');
    const std::size_t slash = name.rfind('\\');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name = name.substr(0, dot);
    return name;
}

mesh_triverts_constptr mesh_object::getTriVerts() const
{
    mesh_triverts_constptr view;
    const trimesh::TriMesh& m = *trimesh;
    view.verts = m.vertices.empty() ? nullptr : &m.vertices[0][0];
    view.nverts = int32_t(m.vertices.size());
    view.faces = m.faces.empty() ? nullptr : &m.faces[0][0];
    view.nfaces = int32_t(m.faces.size());
    view.vcolors = m.colors.empty() ? nullptr : &m.colors[0][0];
    view.texcoords = m.texcoords.empty() ? nullptr : &m.texcoords[0][0];
    view.keep_winding = true;
    return view;
}

bool mesh_object::create_gl_resource(std::function<bool(mesh_object&)> f)
{
    return f(*this);
}

bool mesh_object::render(std::function<bool(const mesh_object&)> f) const
{
    return f(*this);
}

bool mesh_object::set_delOpt_Func(std::function<bool(mesh_object&)> f)
{
    delOpt_func = std::move(f);
    return bool(delOpt_func);
}

bool mesh_object::release_gl_resource()
{
    if (!delOpt_func) return false;
    delOpt_func(*this);
    delOpt_func = nullptr;
    return true;
}
