/*
 * Builds two small meshes in memory, runs them through the mesh writers and stores the resulting
 * bytes as seed files, one folder per target. Each writer wants a C stream, so written lends it a
 * temporary file and reads the content back as a string. An empty string stands for any failure on
 * that path, and writeAll turns it into false. All contents are produced before the first seed is
 * stored.
 */
#include "seeds/MeshSeeds.h"

#include "formats/PlyWriter.h"
#include "formats/dummy_cancel_func.h"
#include "formats/dummy_status_func.h"
#include "formats/mesh_file_io.h"
#include "seeds/SeedFolder.h"
#include "trimesh/OtherFormatWriters.h"
#include "trimesh/TriMesh.h"

#include <cstdio>
#include <functional>
#include <vector>

using trimesh::TriMesh;

namespace {

// A tetrahedron, with normals and colours when asked for.
TriMesh tetrahedron(bool normals, bool colors)
{
    TriMesh mesh;
    mesh.vertices = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}};
    // Corners run counter-clockwise seen from outside: for {0, 2, 1} the cross product of the
    // edges points to -z, away from the fourth vertex.
    mesh.faces = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    if (normals)
        mesh.need_normals();
    if (colors)
        mesh.colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {0.5f, 0.5f, 0.5f, 1}};
    return mesh;
}

// A 3 x 2 range grid of vertices.
TriMesh rangeGrid()
{
    TriMesh mesh;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            mesh.vertices.push_back({float(x), float(y), float(x * y)});
    mesh.grid_width = 3;
    mesh.grid_height = 2;
    // Cells hold vertex indices row by row, 3 x 2 = 6 of them. The -1 is a cell without a vertex,
    // so the seed also covers a grid with a hole.
    mesh.grid = {0, 1, 2, 3, -1, 5};
    return mesh;
}

// What a writer puts into a stream, read back from a temporary file.
std::string written(const std::function<bool(std::FILE*)>& write)
{
    std::FILE* file = std::tmpfile();
    if (!file)
        return std::string();
    std::string bytes;
    // The flush brings buffered write errors to light, and C requires a flush or a reposition
    // between writing and reading the same stream.
    if (write(file) && std::fflush(file) == 0) {
        std::rewind(file);
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            bytes.append(buffer, n);
    }
    // Closing also removes the file, as tmpfile promises, so the bytes have to be read before
    // this.
    std::fclose(file);
    return bytes;
}

std::string ply(TriMesh mesh, PlyWriter::Encoding encoding, bool normals, bool floatColors)
{
    PlyWriter::Options options;
    options.encoding = encoding;
    options.normals = normals;
    options.float_colors = floatColors;
    return written([&](std::FILE* f) { return PlyWriter(mesh, options).write(f); });
}

// Runs a writer that takes mesh, stream, status and cancel objects. The mesh is a by-value copy
// because writers take a non-const pointer, while the callers' meshes are const and used again.
template <typename Writer>
std::string withCallbacks(TriMesh mesh, Writer write)
{
    dummy_status_func status("seed");
    dummy_cancel_func cancel;
    return written([&](std::FILE* f) { return write(&mesh, f, &status, &cancel); });
}

// Stops at the first empty content or failed write; seeds stored before that stay in the folder.
bool writeAll(const SeedFolder& folder, const std::vector<std::pair<std::string, std::string>>& seeds)
{
    for (const auto& [name, bytes] : seeds)
        if (bytes.empty() || !folder.write(name, bytes))
            return false;
    return true;
}

} // namespace

bool MeshSeeds::write(const std::string& root)
{
    using E = PlyWriter::Encoding;
    const TriMesh plain = tetrahedron(false, false);
    const TriMesh rich = tetrahedron(true, true);
    const std::string stl = withCallbacks(plain, write_stl);
    // write_obj has an extra flag in the middle of its parameters, so a lambda fixes it and gives
    // withCallbacks the four-argument form it calls.
    const std::string objPlain = withCallbacks(plain, [](TriMesh* m, std::FILE* f, StatusFunc* s, CancelFunc* c) {
        return write_obj(m, f, false, s, c);
    });
    const std::string objNormals = withCallbacks(rich, [](TriMesh* m, std::FILE* f, StatusFunc* s, CancelFunc* c) {
        return write_obj(m, f, true, s, c);
    });
    const std::string off = withCallbacks(plain, write_off);
    // The PLY seeds vary encoding, normals and colour type together, so that four files cover
    // three encodings, both settings of each option and a grid.
    const std::string plyAscii = ply(rich, E::Ascii, true, false);
    const std::string plyLittle = ply(rich, E::LittleEndian, true, true);
    const std::string plyBig = ply(plain, E::BigEndian, false, false);
    const std::string plyGrid = ply(rangeGrid(), E::LittleEndian, false, false);
    // These writers are given non-const pointers too, so each works on its own copy and plain
    // stays untouched.
    TriMesh forRay = plain, forSm = plain;
    const std::string ray = written([&](std::FILE* f) { return trimesh::OtherFormatWriters::write_ray(&forRay, f); });
    const std::string sm = written([&](std::FILE* f) { return trimesh::OtherFormatWriters::write_sm(&forSm, f); });

    // The chain ends at the first folder that fails, and later folders are then not written.
    return writeAll(SeedFolder(root, "stl"), {{"tetrahedron.stl", stl}}) &&
           writeAll(SeedFolder(root, "obj"), {{"tetrahedron.obj", objPlain}, {"normals.obj", objNormals}}) &&
           writeAll(SeedFolder(root, "off"), {{"tetrahedron.off", off}}) &&
           writeAll(SeedFolder(root, "ply"), {{"ascii.ply", plyAscii}, {"little.ply", plyLittle},
                                              {"big.ply", plyBig}, {"grid.ply", plyGrid}}) &&
           writeAll(SeedFolder(root, "mesh_by_content"), {{"grid.ply", plyGrid}, {"tetrahedron.off", off},
                                                          {"tetrahedron.obj", objPlain}, {"tetrahedron.ray", ray},
                                                          {"tetrahedron.sm", sm}});
}
