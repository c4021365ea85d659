// STL: binary and ASCII read, binary written.

#include "formats/mesh_file_io.h"

#include "formats/MeshBytes.h"
#include "formats/MeshProgress.h"
#include "formats/MeshStream.h"
#include "formats/PolygonFaces.h"
#include "formats/StatusFunc.h"
#include "trimesh/TriMesh.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

using trimesh::TriMesh;

namespace {

constexpr char kStlHeaderText[] = "LumoraWorkshop Export stl";
constexpr int64_t kFacetBytes = 50;
// Without a known stream size nothing is reserved beyond this many facets;
// the read still fails at the first short facet.
constexpr uint32_t kUnboundedReserve = 1u << 20;

enum class SolidResult { Ok, Failed, Cancelled };

bool coordinate_ok(float c)
{
    return !std::isnan(c) && c >= -1e10f && c <= 1e10f;
}

// Facets with wild coordinates or a vanishing edge are dropped.
bool facet_ok(const trimesh::point v[3])
{
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j)
            if (!coordinate_ok(v[k][j])) return false;
    const float e = 1e-5f;
    return trimesh::dist(v[0], v[1]) >= e && trimesh::dist(v[0], v[2]) >= e &&
           trimesh::dist(v[1], v[2]) >= e;
}

bool read_binary_stl(std::FILE* f, TriMesh* mesh, MeshProgress& progress)
{
    MeshStream s(f);
    s.rewind();
    char header[80];
    uint32_t count = 0;
    if (std::fread(header, 1, 80, f) != 80 || !MeshBytes::read(f, count, false)) return false;
    if (progress.cancelled()) return false;

    // The count must fit into what the stream holds.
    const int64_t left = s.remaining();
    if (left >= 0 && int64_t(count) > left / kFacetBytes) return false;
    const uint32_t reserve = left >= 0 ? count : std::min(count, kUnboundedReserve);
    mesh->faces.reserve(mesh->faces.size() + reserve);
    mesh->vertices.reserve(mesh->vertices.size() + 3 * std::size_t(reserve));
    mesh->bbox.valid = false;

    unsigned char facet[48];
    unsigned char attribute[2];
    for (uint32_t i = 0; i < count; ++i) {
        if (progress.cancelled()) return false;
        if (std::fread(facet, 1, 48, f) != 48) return false;
        trimesh::point v[3];
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 3; ++j) v[k][j] = MeshBytes::load<float>(facet + 12 + 12 * k + 4 * j, false);
        if (facet_ok(v)) {
            const int n = int(mesh->vertices.size());
            for (int k = 0; k < 3; ++k) {
                mesh->vertices.push_back(v[k]);
                mesh->bbox += v[k];
            }
            mesh->faces.emplace_back(n, n + 1, n + 2);
        }
        if (std::fread(attribute, 1, 2, f) != 2) return false;
        progress.update(double(i) / double(count));
    }
    return true;
}

bool next_line(MeshStream& s, std::string& line)
{
    return s.skip_comments() && s.read_line(line);
}

bool read_vertex_line(MeshStream& s, trimesh::point& p, bool& missing)
{
    std::string line;
    missing = !next_line(s, line);
    if (missing || !MeshStream::begins_with(line, "vertex") || line.size() < 7) return false;
    return std::sscanf(line.c_str() + 7, "%f %f %f", &p[0], &p[1], &p[2]) == 3;
}

// One facet after its "facet normal" line.
SolidResult read_facet(MeshStream& s, TriMesh* mesh)
{
    std::string line;
    if (!next_line(s, line)) return SolidResult::Failed;
    if (MeshStream::begins_with(line, "outer loop")) {
        trimesh::point v[3];
        for (int k = 0; k < 3; ++k) {
            bool missing = false;
            if (!read_vertex_line(s, v[k], missing)) return SolidResult::Failed;
        }
        const int n = int(mesh->vertices.size());
        for (int k = 0; k < 3; ++k) {
            mesh->vertices.push_back(v[k]);
            mesh->bbox += v[k];
        }
        mesh->faces.emplace_back(n, n + 1, n + 2);
        if (!next_line(s, line)) return SolidResult::Failed;
    }
    if (!MeshStream::begins_with(line, "endloop")) return SolidResult::Failed;
    if (!next_line(s, line) || !MeshStream::begins_with(line, "endfacet")) return SolidResult::Failed;
    return SolidResult::Ok;
}

SolidResult read_solid(MeshStream& s, TriMesh* mesh, MeshProgress& progress)
{
    std::string line;
    for (;;) {
        if (!next_line(s, line)) return SolidResult::Ok;
        if (MeshStream::begins_with(line, "endsolid")) return SolidResult::Ok;
        if (MeshStream::begins_with(line, "facet normal")) {
            const SolidResult r = read_facet(s, mesh);
            if (r != SolidResult::Ok) return r;
        }
        if (progress.cancelled()) return SolidResult::Cancelled;
    }
}

bool read_ascii_stl(std::FILE* f, TriMesh* mesh, MeshProgress& progress)
{
    MeshStream s(f);
    const int64_t total = s.total_size();
    s.rewind();
    if (progress.cancelled()) return false;
    mesh->bbox.valid = false;
    std::string line;
    for (;;) {
        s.skip_comments();
        if (!s.read_line(line)) return false;
        SolidResult last = SolidResult::Ok;
        if (MeshStream::begins_with(line, "solid")) last = read_solid(s, mesh, progress);
        if (last == SolidResult::Cancelled) return false;
        if (!s.skip_comments()) {
            if (last != SolidResult::Ok) return false;
            progress.report(100);
            return true;
        }
        progress.update(s.fraction(total));
        if (last != SolidResult::Ok) return false;
    }
}

// A file that starts with "solid" is ASCII only when its next line starts
// a facet: binary files may carry "solid" in their header too.
bool looks_ascii(std::FILE* f)
{
    MeshStream s(f);
    s.rewind();
    std::string line;
    if (!s.skip_line()) return false;
    if (!s.skip_comments() || !s.read_line(line)) return false;
    return MeshStream::begins_with(line, "facet");
}

trimesh::vec facet_normal(const trimesh::point& a, const trimesh::point& b, const trimesh::point& c)
{
    trimesh::vec n = trimesh::cross(b - a, c - a);
    const float l = trimesh::len(n);
    if (!(l > 0.0f)) return trimesh::vec(0.0f, 0.0f, 1.0f);
    return n / l;
}

} // namespace

bool read_stl(std::FILE* f, TriMesh* mesh, StatusFunc* status, CancelFunc* cancel)
{
    MeshProgress progress(status, cancel);
    char marker[5];
    const std::size_t got = std::fread(marker, 1, 5, f);
    if (got == 0) {
        TriMesh::eprintf("Can't read solid marker");
        return false;
    }
    if (got == 5 && std::memcmp(marker, "solid", 5) == 0 && looks_ascii(f))
        return read_ascii_stl(f, mesh, progress);
    return read_binary_stl(f, mesh, progress);
}

bool write_stl(TriMesh* mesh, std::FILE* f, StatusFunc* status, CancelFunc* cancel)
{
    MeshProgress progress(status, cancel);
    PolygonFaces::need_faces(*mesh);
    const uint32_t n = uint32_t(mesh->faces.size());
    const uint32_t base = status && status->data ? status->data->stl_facet_base : 0;

    std::fseek(f, 0, SEEK_END);
    if (base == 0) {
        char header[80] = {};
        std::memcpy(header, kStlHeaderText, sizeof kStlHeaderText - 1);
        if (std::fwrite(header, 1, 80, f) != 80 || !MeshBytes::write(f, n, false)) return false;
    }
    if (progress.cancelled()) return false;

    const int nv = int(mesh->vertices.size());
    unsigned char facet[50] = {};
    for (uint32_t i = 0; i < n; ++i) {
        if (progress.cancelled()) return false;
        const TriMesh::Face& face = mesh->faces[i];
        for (int k = 0; k < 3; ++k)
            if (face[k] < 0 || face[k] >= nv) return false;
        const trimesh::point& a = mesh->vertices[face[0]];
        const trimesh::point& b = mesh->vertices[face[1]];
        const trimesh::point& c = mesh->vertices[face[2]];
        const trimesh::vec normal = facet_normal(a, b, c);
        const trimesh::point* corners[4] = {&normal, &a, &b, &c};
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 3; ++j) MeshBytes::store(facet + 12 * k + 4 * j, (*corners[k])[j], false);
        if (std::fwrite(facet, 1, 50, f) != 50) return false;
        progress.update(double(i) / double(n));
    }
    if (base != 0) {
        if (std::fseek(f, 80, SEEK_SET) != 0) return false;
        return MeshBytes::write(f, uint32_t(base + n), false);
    }
    return true;
}
