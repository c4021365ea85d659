#include "scene/nodeverts_object.h"

#include "scene/SceneBoxes.h"
#include "scene/SceneMatrix.h"
#include "trimesh/calcmesh_aabb.h"

nodeverts_object::nodeverts_object()
    : transf_func(&calc_aabb_funcs::update_mesh_verts_eigen)
{
    SceneMatrix::identity(matrix);
}

nodeverts_object::nodeverts_object(const nodeverts_object& other)
    : verts(other.verts)
    , bbox(other.bbox)
    , transf_func(other.transf_func)
{
    SceneMatrix::copy(other.matrix, matrix);
}

nodeverts_object& nodeverts_object::operator=(const nodeverts_object& other)
{
    verts = other.verts;
    SceneMatrix::copy(other.matrix, matrix);
    bbox = other.bbox;
    transf_func = other.transf_func;
    return *this;
}

void nodeverts_object::freshMatrix(const float* m)
{
    float world[16];
    SceneMatrix::copy(m, world); // m may be our own matrix
    bbox = transf_func(verts.data(), long(verts.size() / 3), world);
    SceneMatrix::copy(world, matrix);
}

void nodeverts_object::freshOriginVerts(const std::shared_ptr<trimesh::TriMesh>& mesh, const float* m)
{
    verts.clear();
    if (!mesh->vertices.empty()) {
        const float* src = &mesh->vertices[0][0];
        verts.assign(src, src + 3 * mesh->vertices.size());
    }
    bbox = mesh->bbox;
    freshMatrix(m);
}

void nodeverts_object::freshbbox()
{
    bbox = calc_aabb_funcs::aabb_vertsptr(verts.data(), int64_t(verts.size() / 3));
}

bool nodeverts_object::isDirty(const float* m) const
{
    return !SceneMatrix::near(matrix, m, 1e-6f);
}

void nodeverts_object::getRowMatrix(float* out) const
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[4 * r + c] = matrix[4 * c + r];
}

void nodeverts_object::moveBBox(const trimesh::Vec<3, float>& d)
{
    bbox = SceneBoxes::translated(bbox, d);
    verts.clear();
}

void nodeverts_object::resetBBox()
{
    bbox.valid = false;
    verts.clear();
}
