#include "converter/support/SceneMeshes.h"

std::shared_ptr<trimesh::TriMesh> boxMesh(const trimesh::vec3& lo, const trimesh::vec3& hi)
{
    auto mesh = std::make_shared<trimesh::TriMesh>();
    for (int i = 0; i < 8; ++i) {
        const trimesh::point p((i & 1) ? hi[0] : lo[0], (i & 2) ? hi[1] : lo[1], (i & 4) ? hi[2] : lo[2]);
        mesh->vertices.push_back(p);
        mesh->bbox += p;
    }
    const int f[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                          {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (const auto& face : f) mesh->faces.emplace_back(face[0], face[1], face[2]);
    return mesh;
}

std::shared_ptr<trimesh::TriMesh> triangleMesh(const trimesh::vec3& offset)
{
    auto mesh = std::make_shared<trimesh::TriMesh>();
    for (const trimesh::point& p : {trimesh::point(0, 0, 0), trimesh::point(1, 0, 0), trimesh::point(0, 1, 0)}) {
        mesh->vertices.push_back(p + offset);
        mesh->bbox += p + offset;
    }
    mesh->faces.emplace_back(0, 1, 2);
    return mesh;
}
