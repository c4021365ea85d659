#include "scene/merge_meshes_funcs.h"

#include <algorithm>

namespace merge_meshes_funcs {

bool pushToTriMesh(float* verts, long& vcount, int* faces, long& fcount, std::shared_ptr<trimesh::TriMesh> mesh)
{
    if (mesh->vertices.empty() || mesh->faces.empty()) return false;
    const long base = vcount;
    const float* src = &mesh->vertices[0][0];
    std::copy(src, src + 3 * mesh->vertices.size(), verts + 3 * vcount);
    vcount += long(mesh->vertices.size());

    int* out = faces + 3 * fcount;
    for (const trimesh::TriMesh::Face& f : mesh->faces)
        for (int k = 0; k < 3; ++k) *out++ = int(f[k] + base);
    fcount += long(mesh->faces.size());
    return true;
}

bool pushToTriMesh(std::shared_ptr<trimesh::TriMesh> mesh, const float* verts, long nverts, const int* faces,
                   long nfaces, bool keep_winding)
{
    if (nverts == 0 || nfaces == 0) return false;
    const int base = int(mesh->vertices.size());
    mesh->vertices.reserve(std::size_t(base + nverts));
    for (long i = 0; i < nverts; ++i) {
        const trimesh::point p(verts[3 * i], verts[3 * i + 1], verts[3 * i + 2]);
        mesh->vertices.push_back(p);
        mesh->bbox += p;
    }

    const std::size_t first = mesh->faces.size();
    mesh->faces.resize(first + std::size_t(nfaces));
    for (long i = 0; i < nfaces; ++i) {
        const int* f = faces + 3 * i;
        mesh->faces[first + std::size_t(i)] = keep_winding ? trimesh::TriMesh::Face(base + f[0], base + f[1], base + f[2])
                                                           : trimesh::TriMesh::Face(base + f[0], base + f[2], base + f[1]);
    }
    return true;
}

bool pushToTriMesh(std::shared_ptr<trimesh::TriMesh> mesh, mesh_triverts_constptr view)
{
    return pushToTriMesh(std::move(mesh), view.verts, view.nverts, view.faces, view.nfaces, view.keep_winding);
}

} // namespace merge_meshes_funcs
