// Reading and writing meshes by path: the format comes from prefixes, the
// file suffix and, for reading, the first bytes of the file.

#include "trimesh/TriMesh.h"

#include "formats/PlyWriter.h"
#include "formats/dummy_cancel_func.h"
#include "formats/dummy_status_func.h"
#include "formats/mesh_file_io.h"
#include "trimesh/OtherFormatReaders.h"
#include "trimesh/OtherFormatWriters.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <unistd.h>

namespace trimesh {

namespace {

constexpr char kProgressText[] = "progressing ...";

// Ignores case. A string shorter than the prefix does not match, because the comparison meets its
// terminator first.
bool begins_with(const std::string& s, const char* prefix)
{
    return strncasecmp(s.c_str(), prefix, std::strlen(prefix)) == 0;
}

// The length test comes first so that the pointer arithmetic cannot start before the string.
bool ends_with(const std::string& s, const char* suffix)
{
    const std::size_t n = std::strlen(suffix);
    return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

// Standard input cannot be repositioned, and the readers go back to the
// start of their stream: read it into a temporary file first.
std::FILE* buffered_stdin()
{
    // The system deletes a tmpfile when it is closed, so the caller's ordinary fclose is all the
    // cleanup needed.
    std::FILE* tmp = std::tmpfile();
    if (!tmp) return nullptr;
    char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, stdin)) > 0;) {
        if (std::fwrite(buf, 1, n, tmp) != n) {
            std::fclose(tmp);
            return nullptr;
        }
    }
    // Standard input is used up and closed here, so a process can read a mesh from it only once.
    std::fclose(stdin);
    // Besides going back to the start, the rewind is what permits reading from a stream that was
    // just written.
    std::rewind(tmp);
    return tmp;
}

// Looks at the first bytes and hands the stream, back at its start, to the
// reader of that format.
bool read_by_content(std::FILE* f, TriMesh* mesh, StatusFunc* status, CancelFunc* cancel)
{
    const int c = std::fgetc(f);
    if (c == EOF) {
        TriMesh::eprintf("Can't read header.\n");
        return false;
    }
    // Reports two things: the return value says whether enough bytes could be read, and matched
    // says whether they were the expected ones, so callers must test both. The stream is rewound
    // before success is returned, since the format readers expect it at the start. The expected
    // text must fit the 8-byte buffer; the longest used here is 4.
    auto followed_by = [&](const char* rest, bool& matched) {
        const std::size_t n = std::strlen(rest);
        char buf[8] = {};
        if (std::fread(buf, 1, n, f) != n) {
            TriMesh::eprintf("Can't read header.\n");
            return false;
        }
        matched = std::memcmp(buf, rest, n) == 0;
        std::rewind(f);
        return true;
    };
    bool matched = false;
    switch (c) {
    case 'p':
        return followed_by("ly", matched) && matched && read_ply(f, mesh, status, cancel);
    case 'M':
        return followed_by("M", matched) && matched && OtherFormatReaders::read_3ds(f, mesh);
    case 'V':
        return followed_by("IVID", matched) && matched && OtherFormatReaders::read_vvd(f, mesh);
    case 'O':
        return followed_by("FF", matched) && matched && read_off(f, mesh, status, cancel);
    // Both RAY and OBJ files can open with '#', so the rest of the line decides. The '#' is
    // already consumed: "#vertex 0 0 0" leaves "vertex 0 0 0" and goes to read_ray, while "# a
    // cube" leaves a leading space and goes to read_obj.
    case '#': {
        char line[1024] = {};
        if (!std::fgets(line, sizeof line, f)) line[0] = '\0';
        std::rewind(f);
        const std::string rest(line);
        if (begins_with(rest, "material") || begins_with(rest, "vertex") || begins_with(rest, "shape_"))
            return OtherFormatReaders::read_ray(f, mesh);
        return read_obj(f, mesh, status, cancel);
    }
    default:
        break;
    }
    std::rewind(f);
    // The first byte is compared with its case: 'o' leads to the OBJ reader, while 'O' was claimed
    // above for OFF.
    if (std::strchr("fgmosuv", c)) return read_obj(f, mesh, status, cancel);
    // An SM file opens with its vertex count, as write_sm prints it, so a leading digit selects
    // that reader.
    if (std::isdigit(c)) return OtherFormatReaders::read_sm(f, mesh);
    TriMesh::eprintf("Unknown file type.\n");
    return false;
}

// Files whose indices start above 0 (often at 1) are moved to start at 0
// when that makes them cover the vertex list exactly.
void remap_indices(TriMesh* mesh)
{
    if (mesh->faces.empty()) return;
    int lo = mesh->faces[0][0], hi = lo;
    for (const TriMesh::Face& f : mesh->faces)
        for (int k = 0; k < 3; ++k) {
            lo = std::min(lo, f[k]);
            hi = std::max(hi, f[k]);
        }
    const int nv = int(mesh->vertices.size());
    // The difference is taken in 64 bits because hi - lo can overflow an int when a file holds
    // extreme indices. With 8 vertices, indices 1 to 8 span 8 values and are moved down by 1;
    // indices 1 to 7 span only 7 and stay as they are, since vertex 0 may simply be unused.
    if (lo == 0 || int64_t(nv) != int64_t(hi) - lo + 1) return;
    TriMesh::dprintf("Found indices ranging from %d through %d\n", lo, hi);
    TriMesh::dprintf("Remapping to %d through %d\n", 0, nv - 1);
    for (TriMesh::Face& f : mesh->faces)
        for (int k = 0; k < 3; ++k) f[k] -= lo;
}

// A mesh without faces passes. The test must follow remap_indices, because in a file counting from
// 1 the highest index equals the vertex count and would be refused.
bool indices_in_range(const TriMesh* mesh)
{
    const int nv = int(mesh->vertices.size());
    for (const TriMesh::Face& f : mesh->faces)
        for (int k = 0; k < 3; ++k)
            if (f[k] < 0 || f[k] >= nv) return false;
    return true;
}

enum class OutFormat { PlyLE, PlyBE, PlyAscii, Ray, Obj, Off, Sm, Stl, Cc, Dae };

// What the path asks for, apart from the mesh. Not every format heeds every option: normals reach
// the PLY, OBJ and C++ writers, float_colors the PLY and C++ writers, and grid only PLY.
struct WriteRequest {
    OutFormat format = OutFormat::PlyLE;
    bool normals = false;
    bool grid = true;
    bool float_colors = false;
    std::string path;
};

// An unknown or absent suffix falls back to little-endian PLY, which is therefore also what "-"
// gives unless a prefix says otherwise.
OutFormat format_from_suffix(const std::string& path)
{
    if (ends_with(path, ".ply")) return OutFormat::PlyLE;
    if (ends_with(path, ".ray")) return OutFormat::Ray;
    if (ends_with(path, ".obj")) return OutFormat::Obj;
    if (ends_with(path, ".off")) return OutFormat::Off;
    if (ends_with(path, ".sm")) return OutFormat::Sm;
    if (ends_with(path, ".stl")) return OutFormat::Stl;
    if (ends_with(path, ".cc") || ends_with(path, ".c++") || ends_with(path, ".cpp") || ends_with(path, ".c"))
        return OutFormat::Cc;
    if (ends_with(path, ".dae")) return OutFormat::Dae;
    return OutFormat::PlyLE;
}

// Strips "norm:", "ply_ascii:" and the like from the front; a format prefix
// overrides the suffix and the last one wins.
WriteRequest parse_write_path(const std::string& path)
{
    struct Prefix {
        const char* text;
        int option;  // 0 format, 1 normals, 2 no grid, 3 float colours
        OutFormat format;
    };
    // Each text holds a single colon, at its end, so no entry is the start of another and the
    // order of the table does not matter. The format column is read only for option 0.
    static const Prefix prefixes[] = {
        {"norm:", 1, OutFormat::PlyLE}, {"nogrid:", 2, OutFormat::PlyLE}, {"cflt:", 3, OutFormat::PlyLE},
        {"ply_binary_le:", 0, OutFormat::PlyLE}, {"ply_binary_be:", 0, OutFormat::PlyBE},
        {"ply_binary:", 0, OutFormat::PlyLE}, {"ply_ascii:", 0, OutFormat::PlyAscii},
        {"ply_asc:", 0, OutFormat::PlyAscii}, {"ply:", 0, OutFormat::PlyLE}, {"le:", 0, OutFormat::PlyLE},
        {"be:", 0, OutFormat::PlyBE}, {"ascii:", 0, OutFormat::PlyAscii}, {"asc:", 0, OutFormat::PlyAscii},
        {"ray:", 0, OutFormat::Ray}, {"obj:", 0, OutFormat::Obj}, {"off:", 0, OutFormat::Off},
        {"sm:", 0, OutFormat::Sm}, {"stl:", 0, OutFormat::Stl}, {"cc:", 0, OutFormat::Cc},
        {"dae:", 0, OutFormat::Dae},
    };
    WriteRequest r;
    // The suffix sits at the end and prefixes at the front, so it can be judged before stripping.
    // For "norm:ply_ascii:a.obj" this gives Obj, then "norm:" turns normals on, "ply_ascii:"
    // changes the format to PlyAscii, and the path left is "a.obj".
    r.format = format_from_suffix(path);
    r.path = path;
    for (bool stripped = true; stripped;) {
        stripped = false;
        for (const Prefix& p : prefixes) {
            if (!begins_with(r.path, p.text)) continue;
            r.path.erase(0, std::strlen(p.text));
            if (p.option == 0) r.format = p.format;
            else if (p.option == 1) r.normals = true;
            else if (p.option == 2) r.grid = false;
            else r.float_colors = true;
            stripped = true;
            // Starts over from the top of the table, so prefixes may come in any order and number.
            break;
        }
    }
    return r;
}

// "make_" plus the file's name without folder and last suffix, so that the
// generated function name is an identifier.
std::string source_function_suffix(const std::string& path)
{
    std::string name = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    const std::size_t dot = name.find_last_of('.');
    // Only the last suffix goes; earlier dots turn into underscores, so "out/my-mesh.v2.cc" gives
    // "my_mesh_v2". A leading digit is harmless because write_cc puts "make_" in front.
    if (dot != std::string::npos) name.erase(dot);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

bool write_format(TriMesh* mesh, std::FILE* f, const WriteRequest& r)
{
    dummy_status_func status(kProgressText);
    dummy_cancel_func cancel;
    PlyWriter::Options ply;
    ply.normals = r.normals;
    ply.grid = r.grid;
    ply.float_colors = r.float_colors;
    switch (r.format) {
    case OutFormat::PlyLE: return PlyWriter(*mesh, ply).write(f);
    // The encoding has to be set before the PlyWriter is constructed from the options.
    case OutFormat::PlyBE: ply.encoding = PlyWriter::Encoding::BigEndian; return PlyWriter(*mesh, ply).write(f);
    case OutFormat::PlyAscii: ply.encoding = PlyWriter::Encoding::Ascii; return PlyWriter(*mesh, ply).write(f);
    case OutFormat::Ray: return OtherFormatWriters::write_ray(mesh, f);
    case OutFormat::Obj: return write_obj(mesh, f, r.normals, &status, &cancel);
    case OutFormat::Off: return write_off(mesh, f, &status, &cancel);
    case OutFormat::Sm: return OtherFormatWriters::write_sm(mesh, f);
    case OutFormat::Stl: return write_stl(mesh, f, &status, &cancel);
    case OutFormat::Cc:
        return OtherFormatWriters::write_cc(mesh, f, source_function_suffix(r.path), r.normals, r.float_colors);
    case OutFormat::Dae: return OtherFormatWriters::write_dae(mesh, f);
    }
    // Every enumerator returns from the switch, so this is reached only for a value outside the
    // enum.
    return false;
}

} // namespace

// The caller owns the returned mesh and must delete it. On failure the unique_ptr frees whatever
// was read so far and the result is null.
TriMesh* TriMesh::read(const char* filename)
{
    std::unique_ptr<TriMesh> mesh(new TriMesh);
    if (!read_helper(filename, mesh.get())) return nullptr;
    return mesh.release();
}

// Does not clear the mesh first, and after a failure the mesh may hold part of the file, so
// callers should use it only when this returns true.
bool TriMesh::read_helper(const char* filename, TriMesh* mesh)
{
    if (!filename || !*filename) return false;
    const std::string path(filename);
    const bool from_stdin = path == "-" || begins_with(path, "stl:-");
    std::FILE* f = nullptr;
    std::string name = path;
    if (from_stdin) {
        f = buffered_stdin();
        name = "standard input";
        if (!f) {
            eprintf("Error opening [%s] for reading: %s.\n", filename, std::strerror(errno));
            return false;
        }
    } else {
        f = std::fopen(filename, "rb");
        if (!f) {
            eprintf("Error opening [%s] for reading: %s.\n", filename, std::strerror(errno));
            return false;
        }
    }
    dprintf("Reading %s... ", name.c_str());

    dummy_status_func status(kProgressText);
    dummy_cancel_func cancel;
    bool ok;
    // STL is picked by name because read_by_content has no test for it: a text STL begins with
    // "solid", and its 's' would send it to the OBJ reader.
    if (begins_with(path, "stl:-") || ends_with(path, ".stl")) ok = read_stl(f, mesh, &status, &cancel);
    else ok = read_by_content(f, mesh, &status, &cancel);
    std::fclose(f);

    if (ok) {
        remap_indices(mesh);
        // Formats that store faces unchecked must still name existing vertices.
        ok = indices_in_range(mesh);
    }
    if (!ok) {
        eprintf("Error reading file [%s].\n", name.c_str());
        return false;
    }
    dprintf("Done.\n");
    return true;
}

// A named file is written to a temporary name beside it and renamed only
// after a complete write, so a failure never destroys an existing file.
bool TriMesh::write(const char* filename)
{
    if (!filename || !*filename) {
        eprintf("Can't write to empty filename.\n");
        return false;
    }
    if (vertices.empty()) {
        eprintf("Empty mesh - nothing to write.\n");
        return false;
    }
    const WriteRequest request = parse_write_path(filename);
    const bool to_stdout = request.path == "-";
    const std::string name = to_stdout ? std::string("standard output") : request.path;
    // The process id keeps two programs writing the same target from sharing a temporary file.
    // Staying in the target's folder keeps the rename within one file system, where it can replace
    // the old file in one step.
    const std::string temp = request.path + ".part" + std::to_string(::getpid());
    std::FILE* f = to_stdout ? stdout : std::fopen(temp.c_str(), "wb");
    if (!f) {
        eprintf("Error opening [%s] for writing: %s.\n", request.path.c_str(), std::strerror(errno));
        return false;
    }
    dprintf("Writing %s... ", name.c_str());
    bool ok = write_format(this, f, request);
    // fclose stands on the left so that it runs even after a failed write. It flushes the last
    // buffered data, so a full disk may show up only here.
    ok = std::fclose(f) == 0 && ok;
    if (!to_stdout) {
        if (ok) ok = std::rename(temp.c_str(), request.path.c_str()) == 0;
        // Also covers a failed rename, so no partial file is left beside the target.
        if (!ok) std::remove(temp.c_str());
    }
    if (!ok) {
        eprintf("Error writing file [%s].\n", name.c_str());
        return false;
    }
    dprintf("Done.\n");
    return true;
}

} // namespace trimesh
