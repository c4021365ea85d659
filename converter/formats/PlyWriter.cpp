/*
 * Turns a mesh into a text header followed by a text or binary body. The kind of topology is
 * settled first, because that step may add faces to the mesh, and header and body then both follow
 * that one choice. They also test the same options and the same colour and confidence conditions,
 * so the values written match the announced properties in number and order. A new property
 * therefore needs a matching change in the header and in both body writers.
 */
#include "formats/PlyWriter.h"

#include "formats/MeshBytes.h"
#include "formats/PolygonFaces.h"
#include "trimesh/TriMesh.h"

#include <algorithm>
#include <cstdint>
#include <vector>

using trimesh::TriMesh;

namespace {

int color_byte(float c)
{
    return std::min(255, std::max(0, int(255.0f * c + 0.5f)));
}

class ByteBlock {
public:
    explicit ByteBlock(bool big_endian) : big_(big_endian) {}
    // The width of T decides how many bytes are stored, so callers cast to the type the header
    // announces: uint8_t for uchar, int32_t for int.
    template <class T>
    void put(T v)
    {
        const std::size_t at = bytes_.size();
        bytes_.resize(at + sizeof(T));
        // The pointer is taken after the resize, which may have moved the buffer.
        MeshBytes::store(bytes_.data() + at, v, big_);
    }
    bool flush(std::FILE* f)
    {
        // An empty block counts as success, as when the mesh has no topology to write. The bytes
        // are dropped even after a failed write, so a block can't be flushed again.
        const bool ok = bytes_.empty() || std::fwrite(bytes_.data(), 1, bytes_.size(), f) == bytes_.size();
        bytes_.clear();
        return ok;
    }

private:
    bool big_;
    std::vector<unsigned char> bytes_;
};

} // namespace

bool PlyWriter::has_colors() const
{
    // Colours count only when there is one for each vertex, since the body writers index them by
    // vertex number.
    return !mesh_.colors.empty() && mesh_.colors.size() == mesh_.vertices.size();
}

bool PlyWriter::has_confidences() const
{
    return !mesh_.confidences.empty() && mesh_.confidences.size() == mesh_.vertices.size();
}

PlyWriter::Topology PlyWriter::choose_topology()
{
    // The cell count must equal width times height, because the header announces that product and
    // the body writes one record per cell.
    if (options_.grid && !mesh_.grid.empty() &&
        mesh_.grid.size() == std::size_t(mesh_.grid_width) * std::size_t(mesh_.grid_height))
        return Topology::Grid;
    if (!mesh_.tstrips.empty()) return Topology::Strips;
    // Reached only without strips. A mesh that has just a grid, with the grid option off, is
    // triangulated here and written as faces.
    PolygonFaces::need_faces(mesh_);
    return mesh_.faces.empty() ? Topology::None : Topology::Faces;
}

bool PlyWriter::write(std::FILE* f)
{
    const Topology topology = choose_topology();
    // The body reads normals[i] for each vertex, so they have to exist before it starts. Like the
    // faces, they are added to the caller's mesh.
    if (options_.normals) mesh_.need_normals();
    if (!write_header(f, topology)) return false;
    return options_.encoding == Encoding::Ascii ? write_ascii(f, topology) : write_binary(f, topology);
}

bool PlyWriter::write_header(std::FILE* f, Topology topology)
{
    // Indexed by the numeric value of Encoding, so the order here must follow that enum.
    static const char* const format[] = {"ascii", "binary_little_endian", "binary_big_endian"};
    const char* channel = options_.float_colors ? "float" : "uchar";
    bool ok = std::fprintf(f, "ply\nformat %s 1.0\n", format[int(options_.encoding)]) >= 0;
    if (topology == Topology::Grid)
        ok = ok && std::fprintf(f, "obj_info num_cols %d\nobj_info num_rows %d\n", mesh_.grid_width,
                                mesh_.grid_height) >= 0;
    ok = ok && std::fprintf(f, "element vertex %lu\n", (unsigned long)mesh_.vertices.size()) >= 0;
    ok = ok && std::fprintf(f, "property float x\nproperty float y\nproperty float z\n") >= 0;
    if (options_.normals)
        ok = ok && std::fprintf(f, "property float nx\nproperty float ny\nproperty float nz\n") >= 0;
    if (has_colors())
        ok = ok && std::fprintf(f, "property %s diffuse_red\nproperty %s diffuse_green\nproperty %s diffuse_blue\n",
                                channel, channel, channel) >= 0;
    if (has_confidences()) ok = ok && std::fprintf(f, "property float confidence\n") >= 0;
    switch (topology) {
    case Topology::Grid:
        ok = ok && std::fprintf(f, "element range_grid %d\nproperty list uchar int vertex_indices\n",
                                mesh_.grid_width * mesh_.grid_height) >= 0;
        break;
    case Topology::Strips:
        // All strips go into one list of a single element. Its length is an int because a uchar
        // could count only to 255.
        ok = ok && std::fprintf(f, "element tristrips 1\nproperty list int int vertex_indices\n") >= 0;
        break;
    case Topology::Faces:
        ok = ok && std::fprintf(f, "element face %lu\nproperty list uchar int vertex_indices\n",
                                (unsigned long)mesh_.faces.size()) >= 0;
        break;
    case Topology::None:
        break;
    }
    return ok && std::fprintf(f, "end_header\n") >= 0;
}

bool PlyWriter::write_binary(std::FILE* f, Topology topology)
{
    // The binary body follows the header's last newline directly, so the stream should be open in
    // binary mode; a text mode that expands newlines would alter bytes equal to 10.
    ByteBlock block(options_.encoding == Encoding::BigEndian);
    const bool colors = has_colors(), confidences = has_confidences();
    for (std::size_t i = 0; i < mesh_.vertices.size(); ++i) {
        for (int k = 0; k < 3; ++k) block.put(mesh_.vertices[i][k]);
        if (options_.normals)
            for (int k = 0; k < 3; ++k) block.put(mesh_.normals[i][k]);
        if (colors) {
            for (int k = 0; k < 3; ++k) {
                if (options_.float_colors) block.put(mesh_.colors[i][k]);
                else block.put(uint8_t(color_byte(mesh_.colors[i][k])));
            }
        }
        if (confidences) block.put(mesh_.confidences[i]);
    }
    // Vertices are written out before the topology is gathered, so the same block is reused and a
    // failure ends the work early.
    if (!block.flush(f)) return false;

    if (topology == Topology::Grid) {
        for (int v : mesh_.grid) {
            // A negative cell has no vertex and becomes an empty list of one byte; other cells
            // take five. A 2 by 2 grid with one hole thus takes 16 bytes.
            if (v < 0) {
                block.put(uint8_t(0));
            } else {
                block.put(uint8_t(1));
                block.put(int32_t(v));
            }
        }
    } else if (topology == Topology::Strips) {
        // The conversion rewrites the mesh's own strips, so the size is read after it and the
        // length form is put back once the values are in the block.
        mesh_.convert_strips(TriMesh::TSTRIP_TERM);
        block.put(int32_t(mesh_.tstrips.size()));
        for (int v : mesh_.tstrips) block.put(int32_t(v));
        mesh_.convert_strips(TriMesh::TSTRIP_LENGTH);
    } else if (topology == Topology::Faces) {
        for (const TriMesh::Face& face : mesh_.faces) {
            block.put(uint8_t(3));
            for (int k = 0; k < 3; ++k) block.put(int32_t(face[k]));
        }
    }
    return block.flush(f);
}

bool PlyWriter::write_ascii(std::FILE* f, Topology topology)
{
    const bool colors = has_colors(), confidences = has_confidences();
    bool ok = true;
    for (std::size_t i = 0; ok && i < mesh_.vertices.size(); ++i) {
        const trimesh::point& p = mesh_.vertices[i];
        ok = std::fprintf(f, "%.7g %.7g %.7g", p[0], p[1], p[2]) >= 0;
        if (options_.normals) {
            const trimesh::vec& n = mesh_.normals[i];
            ok = ok && std::fprintf(f, " %.7g %.7g %.7g", n[0], n[1], n[2]) >= 0;
        }
        if (colors) {
            const TriMesh::Color& c = mesh_.colors[i];
            // The comparison with 0 applies to the result of whichever fprintf was chosen, hence
            // the parentheses around the whole conditional.
            ok = ok && (options_.float_colors
                            ? std::fprintf(f, " %.7g %.7g %.7g", c[0], c[1], c[2])
                            : std::fprintf(f, " %d %d %d", color_byte(c[0]), color_byte(c[1]), color_byte(c[2]))) >= 0;
        }
        if (confidences) ok = ok && std::fprintf(f, " %.7g", mesh_.confidences[i]) >= 0;
        ok = ok && std::fprintf(f, "\n") >= 0;
    }
    if (topology == Topology::Grid) {
        for (std::size_t i = 0; ok && i < mesh_.grid.size(); ++i)
            ok = (mesh_.grid[i] < 0 ? std::fprintf(f, "0\n") : std::fprintf(f, "1 %d\n", mesh_.grid[i])) >= 0;
    } else if (topology == Topology::Strips) {
        mesh_.convert_strips(TriMesh::TSTRIP_TERM);
        ok = ok && std::fprintf(f, "%lu ", (unsigned long)mesh_.tstrips.size()) >= 0;
        for (std::size_t i = 0; ok && i < mesh_.tstrips.size(); ++i)
            ok = std::fprintf(f, "%d ", mesh_.tstrips[i]) >= 0;
        ok = ok && std::fprintf(f, "\n") >= 0;
        // Runs even after a failed write, so the mesh isn't left in the terminated form.
        mesh_.convert_strips(TriMesh::TSTRIP_LENGTH);
    } else if (topology == Topology::Faces) {
        for (std::size_t i = 0; ok && i < mesh_.faces.size(); ++i) {
            const TriMesh::Face& face = mesh_.faces[i];
            ok = std::fprintf(f, "3 %d %d %d\n", face[0], face[1], face[2]) >= 0;
        }
    }
    return ok;
}
