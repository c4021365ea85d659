/*
 * Reads four mesh formats from an open file and appends what it finds to a TriMesh. The 3DS reader
 * walks tagged binary chunks, the VVD reader takes big-endian counts and values, and the RAY and
 * SM readers scan text. A false result may leave the mesh partly filled, because vertices and
 * faces are added as they are read.
 */
#include "trimesh/OtherFormatReaders.h"

#include "formats/MeshBytes.h"
#include "formats/MeshStream.h"
#include "formats/PolygonFaces.h"
#include "trimesh/TriMesh.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace trimesh {

namespace {

enum Chunk3ds : uint16_t {
    kMain = 0x4D4D,
    kEditor = 0x3D3D,
    kObject = 0x4000,
    kTriMesh = 0x4100,
    kVertexList = 0x4110,
    kFaceList = 0x4120,
};

bool skip_bytes(std::FILE* f, int64_t n)
{
    // Negative distances are refused, so a bad length cannot move the reader backwards.
    return n >= 0 && std::fseek(f, long(n), SEEK_CUR) == 0;
}

bool skip_name(std::FILE* f)
{
    for (;;) {
        const int c = std::fgetc(f);
        // The file ending before the terminating zero counts as a failure.
        if (c == EOF) return false;
        if (c == 0) return true;
    }
}

bool read_3ds_vertices(std::FILE* f, TriMesh* mesh)
{
    uint16_t n = 0;
    if (!MeshBytes::read(f, n, false)) return false;
    TriMesh::dprintf("\n  Reading %d vertices... ", int(n));
    for (int i = 0; i < n; ++i) {
        point p;
        for (int k = 0; k < 3; ++k)
            if (!MeshBytes::read(f, p[k], false)) return false;
        mesh->vertices.push_back(p);
    }
    return true;
}

bool read_3ds_faces(std::FILE* f, TriMesh* mesh, int base)
{
    uint16_t n = 0;
    if (!MeshBytes::read(f, n, false)) return false;
    TriMesh::dprintf("\n  Reading %d faces... ", int(n));
    for (int i = 0; i < n; ++i) {
        // Four values are stored per face, but only the first three are corners; the fourth is
        // read just to reach the next face.
        uint16_t v[4];
        for (uint16_t& x : v)
            if (!MeshBytes::read(f, x, false)) return false;
        // Corner numbers count from the start of their own object. If 8 vertices came before it,
        // corner 2 becomes vertex 10.
        mesh->faces.emplace_back(v[0] + base, v[1] + base, v[2] + base);
    }
    return true;
}

bool read_double_be(std::FILE* f, float& out)
{
    double d = 0.0;
    if (!MeshBytes::read(f, d, true)) return false;
    out = float(d);
    return true;
}

bool read_word(std::FILE* f, std::string& word)
{
    char buf[1024];
    // The width leaves room for the terminating zero; a longer word arrives in pieces over several
    // calls.
    if (std::fscanf(f, "%1023s", buf) != 1) return false;
    word.assign(buf);
    return true;
}

} // namespace

bool OtherFormatReaders::read_3ds(std::FILE* f, TriMesh* mesh)
{
    int base = 0;
    for (;;) {
        unsigned char header[6];
        const std::size_t got = std::fread(header, 1, 6, f);
        // The end of the file exactly between two chunks is the normal finish; a partial header is
        // an error.
        if (got != 6) return got == 0 && std::feof(f);
        const uint16_t id = MeshBytes::load<uint16_t>(header, false);
        const uint32_t length = MeshBytes::load<uint32_t>(header + 2, false);
        switch (id) {
        // Containers are entered by not skipping their content: the next header read is that of
        // their first child.
        case kMain:
        case kEditor:
            break;
        case kObject:
            // The name stands between the object's header and its child chunks, so it must be
            // passed first.
            if (!skip_name(f)) return false;
            break;
        case kTriMesh:
            // Remembered before this object's vertices are added, for use by its face list.
            base = int(mesh->vertices.size());
            break;
        case kVertexList:
            if (!read_3ds_vertices(f, mesh)) return false;
            break;
        case kFaceList:
            if (!read_3ds_faces(f, mesh, base)) return false;
            break;
        default:
            // The length includes the 6-byte header, so a chunk of length 20 has 14 bytes left to
            // skip.
            if (length < 6 || !skip_bytes(f, int64_t(length) - 6)) return false;
            break;
        }
    }
}

bool OtherFormatReaders::read_vvd(std::FILE* f, TriMesh* mesh)
{
    MeshStream s(f);
    if (std::fseek(f, 5 + 127, SEEK_SET) != 0) return false;
    uint32_t nv = 0;
    if (!MeshBytes::read(f, nv, true)) {
        TriMesh::eprintf("Couldn't read vertex count.\n");
        return false;
    }
    const int64_t left = s.remaining();
    // A vertex takes three 8-byte doubles. With 2000 bytes left, at most 83 fit, so a count of 100
    // is refused before memory is reserved. A negative remainder skips the check.
    if (left >= 0 && int64_t(nv) > left / 24) {
        TriMesh::eprintf("Couldn't read vertex.\n");
        return false;
    }
    TriMesh::dprintf("\n  Reading %d vertices... ", int(nv));
    mesh->vertices.reserve(mesh->vertices.size() + nv);
    for (uint32_t i = 0; i < nv; ++i) {
        point p;
        if (!read_double_be(f, p[0]) || !read_double_be(f, p[1]) || !read_double_be(f, p[2])) {
            TriMesh::eprintf("Couldn't read vertex.\n");
            return false;
        }
        mesh->vertices.push_back(p);
    }
    uint32_t nf = 0;
    if (!MeshBytes::read(f, nf, true)) {
        TriMesh::eprintf("Couldn't read face count.\n");
        return false;
    }
    TriMesh::dprintf("\n  Reading %d faces... ", int(nf));
    std::vector<int> corners;
    for (uint32_t i = 0; i < nf; ++i) {
        uint32_t n = 0;
        if (!MeshBytes::read(f, n, true)) return false;
        const int64_t room = s.remaining();
        // Each corner takes 4 bytes, so the same kind of limit applies per face.
        if (room >= 0 && int64_t(n) > room / 4) return false;
        corners.clear();
        for (uint32_t k = 0; k < n; ++k) {
            uint32_t v = 0;
            if (!MeshBytes::read(f, v, true)) return false;
            // An index too large for int becomes -1, which is no vertex's index, instead of being
            // narrowed.
            corners.push_back(v > uint32_t(INT32_MAX) ? -1 : int(v));
        }
        if (!PolygonFaces::append(*mesh, corners)) return false;
    }
    return true;
}

bool OtherFormatReaders::read_ray(std::FILE* f, TriMesh* mesh)
{
    std::string word;
    // Unknown words are passed over one at a time, so unsupported shapes and their numbers do not
    // stop the reading.
    while (read_word(f, word)) {
        if (word == "#vertex") {
            point p;
            if (std::fscanf(f, "%f %f %f", &p[0], &p[1], &p[2]) != 3) return false;
            mesh->vertices.push_back(p);
        } else if (word == "#shape_triangle") {
            // The material number has to be read to reach the corners, but is not kept.
            int material = 0, a = 0, b = 0, c = 0;
            if (std::fscanf(f, "%d %d %d %d", &material, &a, &b, &c) != 4) return false;
            mesh->faces.emplace_back(a, b, c);
        } else if (word == "#shape_polygon") {
            int material = 0, n = 0;
            if (std::fscanf(f, "%d %d", &material, &n) != 2 || !PolygonFaces::append_scanned(f, n, *mesh))
                return false;
        }
    }
    return true;
}

bool OtherFormatReaders::read_sm(std::FILE* f, TriMesh* mesh)
{
    MeshStream s(f);
    int nv = 0;
    if (std::fscanf(f, "%d", &nv) != 1 || nv < 0) return false;
    for (int i = 0; i < nv; ++i) {
        point p;
        if (std::fscanf(f, "%f %f %f", &p[0], &p[1], &p[2]) != 3) return false;
        mesh->vertices.push_back(p);
    }
    // Comments may stand between the vertices and the face count, and fscanf would stop at them.
    s.skip_comments();
    int nf = 0;
    // A file that ends after its vertices is accepted as a mesh without faces.
    if (std::fscanf(f, "%d", &nf) != 1) return true;
    for (int i = 0; i < nf; ++i) {
        int a = 0, b = 0, c = 0;
        if (std::fscanf(f, "%d %d %d", &a, &b, &c) != 3) return false;
        mesh->faces.emplace_back(a, b, c);
    }
    return true;
}

} // namespace trimesh
