// OFF: vertex and polygon lists.

#include "formats/mesh_file_io.h"

#include "formats/MeshStream.h"
#include "formats/PolygonFaces.h"
#include "trimesh/TriMesh.h"

#include <algorithm>
#include <string>

using trimesh::TriMesh;

bool read_off(std::FILE* f, TriMesh* mesh, StatusFunc*, CancelFunc*)
{
    MeshStream s(f);
    std::string line;
    if (!s.skip_comments() || !s.read_line(line) || !MeshStream::begins_with(line, "OFF")) return false;
    if (!s.skip_comments() || !s.read_line(line)) return false;
    int nv = 0, nf = 0, ne = 0;
    if (std::sscanf(line.c_str(), "%d %d %d", &nv, &nf, &ne) < 2 || nv < 0) return false;

    // Every vertex takes at least six bytes of text: never reserve more.
    const int64_t left = s.remaining();
    const int64_t room = left >= 0 ? left / 6 : 1 << 20;
    mesh->vertices.reserve(mesh->vertices.size() + std::size_t(std::min<int64_t>(nv, room)));
    s.skip_comments();
    for (int i = 0; i < nv; ++i) {
        trimesh::point p;
        if (std::fscanf(f, "%f %f %f", &p[0], &p[1], &p[2]) != 3) return false;
        mesh->vertices.push_back(p);
    }
    for (int i = 0; i < nf; ++i) {
        int n = 0;
        if (std::fscanf(f, "%d", &n) != 1 || !PolygonFaces::append_scanned(f, n, *mesh)) return false;
        s.skip_line();
    }
    return true;
}

bool write_off(TriMesh* mesh, std::FILE* f, StatusFunc*, CancelFunc*)
{
    if (std::fprintf(f, "OFF\n") < 0) return false;
    PolygonFaces::need_faces(*mesh);
    if (std::fprintf(f, "%lu %lu 0\n", (unsigned long)mesh->vertices.size(),
                     (unsigned long)mesh->faces.size()) < 0)
        return false;
    for (const trimesh::point& p : mesh->vertices)
        if (std::fprintf(f, "%.7g %.7g %.7g\n", p[0], p[1], p[2]) < 0) return false;
    for (const TriMesh::Face& face : mesh->faces)
        if (std::fprintf(f, "3 %d %d %d\n", face[0], face[1], face[2]) < 0) return false;
    return true;
}
