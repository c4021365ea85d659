/*
 * Splits polygons into triangles appended to a mesh, and fills in missing faces from strips or a
 * grid. Polygons read from text go through the same index check and split as those passed in
 * directly.
 */
#include "formats/PolygonFaces.h"

#include "trimesh/TriMesh.h"

bool PolygonFaces::append(trimesh::TriMesh& mesh, const std::vector<int>& corners)
{
    const int nv = int(mesh.vertices.size());
    for (int i : corners)
        if (i < 0 || i >= nv) return false;

    const std::size_t n = corners.size();
    // Too few corners isn't an error, but the indices were checked before this, so a bad one still
    // gives false.
    if (n < 3) return true;
    if (n == 3) {
        mesh.faces.emplace_back(corners[0], corners[1], corners[2]);
        return true;
    }
    if (n == 4) {
        const int a = corners[0], b = corners[1], c = corners[2], d = corners[3];
        const auto& v = mesh.vertices;
        // Equal diagonals, as in a square, take the else branch and are cut from b to d. Both
        // branches keep the winding of the corners.
        if (trimesh::dist2(v[d], v[b]) > trimesh::dist2(v[c], v[a])) {
            mesh.faces.emplace_back(a, b, c);
            mesh.faces.emplace_back(a, c, d);
        } else {
            mesh.faces.emplace_back(b, c, d);
            mesh.faces.emplace_back(b, d, a);
        }
        return true;
    }
    // Five corners give (0,1,2), (0,2,3) and (0,3,4): n - 2 triangles around the first corner.
    for (std::size_t i = 2; i < n; ++i)
        mesh.faces.emplace_back(corners[0], corners[i - 1], corners[i]);
    return true;
}

void PolygonFaces::need_faces(trimesh::TriMesh& mesh)
{
    if (!mesh.faces.empty()) return;
    if (!mesh.tstrips.empty()) mesh.unpack_tstrips();
    else if (!mesh.grid.empty()) mesh.triangulate_grid();
}

bool PolygonFaces::append_scanned(std::FILE* f, int count, trimesh::TriMesh& mesh)
{
    std::vector<int> corners;
    for (int k = 0; k < count; ++k) {
        int v = 0;
        // A failed read leaves the mesh unchanged, but the numbers already read stay consumed.
        if (std::fscanf(f, "%d", &v) != 1) return false;
        corners.push_back(v);
    }
    return append(mesh, corners);
}
