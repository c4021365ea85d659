// Wavefront OBJ: positions, normals and polygons.

#include "formats/mesh_file_io.h"

#include "formats/MeshProgress.h"
#include "formats/MeshStream.h"
#include "formats/PolygonFaces.h"
#include "formats/StatusFunc.h"
#include "trimesh/TriMesh.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

using trimesh::TriMesh;

namespace {

bool is_keyword(const std::string& line, const char* keyword)
{
    const std::size_t n = std::char_traits<char>::length(keyword);
    return MeshStream::begins_with(line, keyword) && line.size() > n && (line[n] == ' ' || line[n] == '\t');
}

// Every word after the keyword contributes the integer at its start
// ("7/3/2" gives 7); the first word without one ends the list. Positive
// indices count from 1, the others back from the last vertex read.
bool read_polygon(const std::string& line, TriMesh* mesh)
{
    std::vector<int> corners;
    const char* p = line.c_str() + 1;
    const int nv = int(mesh->vertices.size());
    for (;;) {
        while (*p == ' ' || *p == '\t') ++p;
        char* end = nullptr;
        const long i = std::strtol(p, &end, 10);
        if (end == p) break;
        corners.push_back(i > 0 ? int(i - 1) : int(i + nv));
        p = end;
        while (*p && !std::isspace(static_cast<unsigned char>(*p))) ++p;
    }
    return PolygonFaces::append(*mesh, corners);
}

} // namespace

bool read_obj(std::FILE* f, TriMesh* mesh, StatusFunc* status, CancelFunc* cancel)
{
    MeshProgress progress(status, cancel);
    MeshStream s(f);
    const int64_t total = s.total_size();
    s.rewind();
    std::string line;
    while (s.skip_comments()) {
        if (progress.cancelled()) return false;
        if (!s.read_line(line)) return false;
        if (is_keyword(line, "v")) {
            trimesh::point p;
            if (std::sscanf(line.c_str() + 1, "%f %f %f", &p[0], &p[1], &p[2]) == 3)
                mesh->vertices.push_back(p);
        } else if (is_keyword(line, "vn")) {
            trimesh::vec n;
            if (std::sscanf(line.c_str() + 2, "%f %f %f", &n[0], &n[1], &n[2]) == 3)
                mesh->normals.push_back(n);
        } else if (is_keyword(line, "f") || is_keyword(line, "t")) {
            if (!read_polygon(line, mesh)) return false;
        }
        progress.update(s.fraction(total));
    }
    progress.report(100);
    if (!mesh->normals.empty() && mesh->normals.size() != mesh->vertices.size()) mesh->normals.clear();
    return true;
}

bool write_obj(TriMesh* mesh, std::FILE* f, bool write_norm, StatusFunc* status, CancelFunc* cancel)
{
    MeshProgress progress(status, cancel);
    if (std::fprintf(f, "# OBJ\n") < 0) return false;
    if (write_norm) mesh->need_normals();
    for (std::size_t i = 0; i < mesh->vertices.size(); ++i) {
        const trimesh::point& p = mesh->vertices[i];
        if (std::fprintf(f, "v %.7g %.7g %.7g", p[0], p[1], p[2]) < 0) return false;
        if (write_norm) {
            const trimesh::vec& n = mesh->normals[i];
            if (std::fprintf(f, "\nvn %.7g %.7g %.7g", n[0], n[1], n[2]) < 0) return false;
        }
        if (std::fprintf(f, "\n") < 0) return false;
    }
    PolygonFaces::need_faces(*mesh);
    if (progress.cancelled()) return false;

    const int base = int(status && status->data ? status->data->obj_vertex_base : 0) + 1;
    const std::size_t n = mesh->faces.size();
    for (std::size_t i = 0; i < n; ++i) {
        const int a = mesh->faces[i][0] + base, b = mesh->faces[i][1] + base, c = mesh->faces[i][2] + base;
        const int written = write_norm ? std::fprintf(f, "f %d//%d %d//%d %d//%d\n", a, a, b, b, c, c)
                                       : std::fprintf(f, "f %d %d %d\n", a, b, c);
        if (written < 0) return false;
        progress.update(double(i) / double(n));
        if (progress.cancelled()) return false;
    }
    return true;
}
