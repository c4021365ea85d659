/*
 * Loads a PLY mesh by parsing the header into a layout and then reading the body with it. The
 * header pass must come first: it fixes the encoding, the byte and token position of each vertex
 * property used, and the amount of data to skip. The body is taken in stream order: data before
 * the vertices, the vertices, data between, then the grid, strips or faces that section_ selects.
 * Vertices come before topology because strip and grid indices are checked against them. Binary
 * and ASCII differ in how vertices and single values are fetched, while the topology readers serve
 * both. A false result can leave the mesh partly filled.
 */
#include "formats/PlyReader.h"

#include "formats/MeshBytes.h"
#include "formats/MeshStream.h"
#include "formats/PolygonFaces.h"
#include "trimesh/TriMesh.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <strings.h>
#include <vector>

using trimesh::TriMesh;

namespace {

// Bytes of a PLY scalar type; 0 for types this reader does not know.
int type_size(const std::string& type)
{
    static const char* const one[] = {"char", "uchar", "int8", "uint8"};
    static const char* const two[] = {"short", "ushort", "int16", "uint16"};
    static const char* const four[] = {"int", "uint", "float", "int32", "uint32", "float32"};
    static const char* const eight[] = {"double", "float64"};
    for (const char* t : one) if (type == t) return 1;
    for (const char* t : two) if (type == t) return 2;
    for (const char* t : four) if (type == t) return 4;
    for (const char* t : eight) if (type == t) return 8;
    return 0;
}

bool is_float32(const std::string& type) { return type == "float" || type == "float32"; }
bool is_uint8(const std::string& type) { return type == "uchar" || type == "uint8"; }
// The unsigned type names accepted by type_size all begin with u (uchar, uint16), so the first
// letter decides.
bool is_signed(const std::string& type) { return type[0] != 'u'; }

std::vector<std::string> words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

std::string without_line_end(std::string line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

// NaN fails both comparisons and so counts as implausible, as infinities do.
bool plausible(float v) { return v >= -1e10f && v <= 1e10f; }

// The default case loads four bytes. Eight-byte list types are refused in parse_face_property, so
// sizes arriving here are 1, 2 or 4.
int64_t load_int(const unsigned char* p, int size, bool is_signed_type, bool big_endian)
{
    switch (size) {
    case 1: return is_signed_type ? int64_t(int8_t(p[0])) : int64_t(p[0]);
    case 2: return is_signed_type ? int64_t(MeshBytes::load<int16_t>(p, big_endian))
                                  : int64_t(MeshBytes::load<uint16_t>(p, big_endian));
    default: return is_signed_type ? int64_t(MeshBytes::load<int32_t>(p, big_endian))
                                   : int64_t(MeshBytes::load<uint32_t>(p, big_endian));
    }
}

// A uint32 index such as 3000000000 does not fit an int; it becomes -1, which vertex_index_ok
// refuses.
int clamp_index(int64_t v)
{
    return v < INT32_MIN || v > INT32_MAX ? -1 : int(v);
}

} // namespace

bool PlyReader::read()
{
    if (!read_header()) return false;
    return encoding_ == Encoding::Ascii ? read_ascii() : read_binary();
}

bool PlyReader::read_header()
{
    MeshStream s(f_);
    std::string line;
    if (!s.skip_comments() || !s.read_line(line) || !MeshStream::begins_with(line, "ply")) return false;
    if (!s.skip_comments() || !s.read_line(line)) return false;
    if (MeshStream::begins_with(line, "format ascii 1.0")) {
        encoding_ = Encoding::Ascii;
    } else if (MeshStream::begins_with(line, "format binary_little_endian 1.0")) {
        encoding_ = Encoding::LittleEndian;
    } else if (MeshStream::begins_with(line, "format binary_big_endian 1.0")) {
        encoding_ = Encoding::BigEndian;
    } else {
        TriMesh::eprintf("Unknown ply format or version.\n");
        return false;
    }
    big_endian_ = encoding_ == Encoding::BigEndian;

    for (;;) {
        if (!s.read_line(line)) return false;
        // read_line has consumed the line end as well, so on success the stream stands on the
        // first byte of the body.
        if (MeshStream::begins_with(line, "end_header")) {
            if (section_ == Section::BeforeVertex) {
                TriMesh::eprintf("Expected \"element vertex\".\n");
                return false;
            }
            // A strip or grid element was announced, but its index list property never followed.
            if (strips_list_expected_ || grid_list_expected_) return false;
            if (!record_holds_slots()) {
                TriMesh::eprintf("Vertex record too short for the properties it names.\n");
                return false;
            }
            // In a binary file a header line ending in CR LF hints at a text-mode transfer. This
            // only warns, since the data may still be readable.
            if (encoding_ != Encoding::Ascii && line.size() >= 2 && line[line.size() - 2] == '\r')
                TriMesh::eprintf("Warning: possibly corrupt file. (Transferred as ASCII instead of BINARY?)\n");
            return section_ != Section::Faces || face_list_found_;
        }
        // The two grid sizes must be tested before the general obj_info case below, which would
        // swallow them.
        if (MeshStream::begins_with(line, "obj_info num_cols")) {
            std::sscanf(line.c_str(), "obj_info num_cols %d", &grid_cols_);
        } else if (MeshStream::begins_with(line, "obj_info num_rows")) {
            std::sscanf(line.c_str(), "obj_info num_rows %d", &grid_rows_);
        } else if (MeshStream::begins_with(line, "comment") || MeshStream::begins_with(line, "obj_info")) {
            continue;
        } else if (MeshStream::begins_with(line, "element")) {
            if (!parse_element(line)) return false;
        } else if (MeshStream::begins_with(line, "property")) {
            if (!parse_property(line)) return false;
        }
    }
}

bool PlyReader::parse_element(const std::string& line)
{
    if (strips_list_expected_ || grid_list_expected_) return false;
    char name[256] = {};
    long long count = 0;
    // Capping the count at INT32_MAX keeps the int conversions below from losing digits.
    if (std::sscanf(line.c_str(), "element %255s %lld", name, &count) != 2 || count < 0 || count > INT32_MAX)
        return false;
    const std::string element(name);
    if (section_ == Section::BeforeVertex && element != "vertex") {
        // Elements ahead of the vertices are not loaded. Their count is kept so that
        // parse_property can work out how much data to skip.
        pending_count_ = count;
        return true;
    }
    if (section_ == Section::BeforeVertex) {
        section_ = Section::Vertex;
        vertex_count_ = int(count);
        return true;
    }
    if (section_ == Section::Faces || section_ == Section::Strips || section_ == Section::Grid ||
        section_ == Section::After) {
        section_ = Section::After;
        return true;
    }
    if (element == "face") {
        section_ = Section::Faces;
        face_count_ = int(count);
    } else if (element == "tristrips") {
        section_ = Section::Strips;
        strip_count_ = int(count);
        strips_list_expected_ = true;
    } else if (element == "range_grid") {
        // The product is formed in 64 bits so that large dimensions cannot overflow. Both obj_info
        // lines have to precede this element: 640 columns and 480 rows demand a count of 307200.
        if (int64_t(grid_cols_) * grid_rows_ != count) {
            TriMesh::eprintf("Range grid size does not equal num_rows*num_cols.\n");
            return false;
        }
        section_ = Section::Grid;
        grid_count_ = int(count);
        grid_list_expected_ = true;
    } else {
        section_ = Section::Between;
        pending_count_ = count;
    }
    return true;
}

bool PlyReader::parse_property(const std::string& line)
{
    if (strips_list_expected_) {
        // Only these list types pass because read_strips fetches four-byte counts and indices
        // without consulting the header again.
        strips_list_expected_ = false;
        return MeshStream::begins_with(line, "property list int int vertex_ind") ||
               MeshStream::begins_with(line, "property list int32 int32 vertex_ind");
    }
    if (grid_list_expected_) {
        // read_grid likewise relies on a one-byte count and four-byte indices.
        grid_list_expected_ = false;
        return MeshStream::begins_with(line, "property list uchar int vertex_ind") ||
               MeshStream::begins_with(line, "property list uint8 int32 vertex_ind") ||
               MeshStream::begins_with(line, "property list char int vertex_ind") ||
               MeshStream::begins_with(line, "property list int8 int32 vertex_ind");
    }
    if (section_ == Section::Faces) return parse_face_property(line);
    if (section_ == Section::Strips || section_ == Section::Grid || section_ == Section::After) return true;

    const std::vector<std::string> w = words(line);
    // Lists get size 0 and are refused here: vertex records and skipped elements need a fixed
    // length, which a list cannot give.
    const int size = w.size() >= 3 && w[1] != "list" ? type_size(w[1]) : 0;
    if (size == 0) {
        TriMesh::eprintf("Unsupported vertex property: [%s].\n", without_line_end(line).c_str());
        return false;
    }
    if (section_ == Section::Vertex) return parse_vertex_property(w[1], w[2], size);
    // Sizes add up over the properties of all skipped elements. Five elements with a float and a
    // uchar add 5 * 4 + 5 * 1 = 25 bytes, or 10 tokens in ASCII.
    Extent& skipped = section_ == Section::BeforeVertex ? before_ : between_;
    skipped.bytes += pending_count_ * size;
    skipped.tokens += pending_count_;
    return true;
}

bool PlyReader::parse_vertex_property(const std::string& type, const std::string& name, int size)
{
    // Positions are kept in both units, so one layout serves either encoding. After float x, y, z,
    // a uchar red lands at byte 12, token 3; with green and blue the record reaches 15 bytes and 6
    // tokens.
    const Slot here{vertex_bytes_, vertex_tokens_};
    if (name == "x" && is_float32(type)) {
        x_ = here;
    } else if (name == "nx" && is_float32(type)) {
        nx_ = here;
    } else if ((name == "red" || name == "diffuse_red") && (is_uint8(type) || is_float32(type))) {
        color_ = here;
        float_color_ = is_float32(type);
    } else if (name == "confidence" && is_float32(type)) {
        confidence_ = here;
    }
    // Properties that are not stored still advance both positions, or the ones after them would be
    // read from the wrong place.
    vertex_bytes_ += size;
    vertex_tokens_ += 1;
    return true;
}

// Each value read from a vertex record is followed by the ones read with it
// (y and z after x, the other two colour channels after red): the record
// must hold them all.
bool PlyReader::record_holds_slots() const
{
    const int color_bytes = float_color_ ? 12 : 3;
    return slot_fits(x_, 12, 3) && slot_fits(nx_, 12, 3) && slot_fits(color_, color_bytes, 3) &&
           slot_fits(confidence_, 4, 1);
}

bool PlyReader::slot_fits(const Slot& slot, int bytes, int tokens) const
{
    // A negative offset marks a property the header did not name, which needs no room. Otherwise
    // the whole group must fit: x at offset 12 of a 16-byte record fails, as 12 + 12 exceeds 16.
    if (slot.offset < 0) return true;
    return slot.offset + bytes <= vertex_bytes_ && slot.token + tokens <= vertex_tokens_;
}

bool PlyReader::parse_face_property(const std::string& line)
{
    const std::vector<std::string> w = words(line);
    // The prefix test accepts both vertex_index and vertex_indices. A second list falls through to
    // the scalar case and is refused there, because its length could not be skipped as a fixed
    // extent.
    if (w.size() >= 5 && w[1] == "list" && w[4].compare(0, 10, "vertex_ind") == 0 && !face_list_found_) {
        face_count_size_ = type_size(w[2]);
        face_index_size_ = type_size(w[3]);
        // Eight-byte types are turned away because next_value reads into a four-byte buffer.
        if (face_count_size_ == 0 || face_count_size_ == 8 || face_index_size_ == 0 || face_index_size_ == 8) {
            TriMesh::eprintf("Unsupported vertex property: [%s].\n", without_line_end(line).c_str());
            return false;
        }
        face_index_signed_ = is_signed(w[3]);
        face_list_found_ = true;
        return true;
    }
    const int size = w.size() >= 3 && w[1] != "list" ? type_size(w[1]) : 0;
    if (size == 0) {
        TriMesh::eprintf("Unsupported vertex property: [%s].\n", without_line_end(line).c_str());
        return false;
    }
    // These extents describe a single face and are not multiplied by the count, since read_faces
    // skips them around each list.
    Extent& other = face_list_found_ ? face_after_list_ : face_before_list_;
    other.bytes += size;
    other.tokens += 1;
    return true;
}

// Files hold each strip followed by -1; memory holds each strip's length
// before it.
void PlyReader::append_strips(std::vector<int>& values)
{
    // A last strip without its terminator gets one here, so that conversion sees every strip
    // closed.
    if (!values.empty() && values.back() != -1) values.push_back(-1);
    // Converting in a scratch mesh leaves strips already in mesh_ alone. The file's 0 1 2 3 -1 is
    // appended as 4 0 1 2 3, and the caller's vector is left empty by the swap.
    TriMesh converted;
    converted.tstrips.swap(values);
    converted.convert_strips(TriMesh::TSTRIP_LENGTH);
    mesh_.tstrips.insert(mesh_.tstrips.end(), converted.tstrips.begin(), converted.tstrips.end());
}

// Depends on the vertices being loaded already, which the reading order in read_binary and
// read_ascii ensures.
bool PlyReader::vertex_index_ok(int v) const
{
    return v >= 0 && std::size_t(v) < mesh_.vertices.size();
}

// A count read from the file must fit into what is left of the stream.
bool PlyReader::room_for(int64_t count, int64_t bytes_each)
{
    const int64_t left = MeshStream(f_).remaining();
    // An unknown remainder (-1) lets the count pass, and the reads themselves then detect the end.
    // Dividing avoids the overflow that count * bytes_each could cause: 1000 bytes left at 12 each
    // allow up to 83.
    return left < 0 || count <= left / std::max<int64_t>(1, bytes_each);
}

// ---- binary ----

bool PlyReader::skip_bytes(int64_t n)
{
    char buf[4096];
    while (n > 0) {
        const std::size_t chunk = std::size_t(std::min<int64_t>(n, sizeof buf));
        // Reading the bytes instead of seeking over them exposes a truncated stream, because fseek
        // can succeed past the end of a file.
        if (std::fread(buf, 1, chunk, f_) != chunk) return false;
        n -= int64_t(chunk);
    }
    return true;
}

bool PlyReader::read_binary()
{
    if (!skip_bytes(before_.bytes)) return false;
    if (!read_binary_vertices()) return false;
    return skip_bytes(between_.bytes) && read_topology();
}

bool PlyReader::coordinates_plausible(const unsigned char* record, bool big_endian) const
{
    for (int k = 0; k < 3; ++k)
        if (!plausible(MeshBytes::load<float>(record + x_.offset + 4 * k, big_endian))) return false;
    return true;
}

void PlyReader::store_vertex(const unsigned char* record)
{
    auto value = [&](const Slot& slot, int k) {
        return MeshBytes::load<float>(record + slot.offset + 4 * k, big_endian_);
    };
    mesh_.vertices.emplace_back(value(x_, 0), value(x_, 1), value(x_, 2));
    // Each optional array gains one entry per vertex, which keeps its indices in step with those
    // added to vertices.
    if (nx_.offset >= 0) mesh_.normals.emplace_back(value(nx_, 0), value(nx_, 1), value(nx_, 2));
    if (color_.offset >= 0) {
        if (float_color_) {
            mesh_.colors.emplace_back(value(color_, 0), value(color_, 1), value(color_, 2), 1.0f);
        } else {
            const unsigned char* c = record + color_.offset;
            // Byte channels are scaled to 0..1, so 255 becomes 1.0 and 51 becomes 0.2; float
            // channels above are taken unchanged.
            mesh_.colors.emplace_back(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f);
        }
    }
    if (confidence_.offset >= 0) mesh_.confidences.push_back(value(confidence_, 0));
}

bool PlyReader::read_binary_vertices()
{
    TriMesh::dprintf("\n  Reading %d vertices... ", vertex_count_);
    // Without a float x property there is nothing to place the vertices with, so the file is
    // refused.
    if (vertex_bytes_ < 12 || x_.offset < 0) return false;
    if (vertex_count_ == 0) return true;
    // The check comes before reserve, so a count that the stream cannot hold does not trigger a
    // huge allocation.
    if (!room_for(vertex_count_, vertex_bytes_)) return false;
    std::vector<unsigned char> record(static_cast<std::size_t>(vertex_bytes_));
    mesh_.vertices.reserve(mesh_.vertices.size() + std::size_t(vertex_count_));
    for (int i = 0; i < vertex_count_; ++i) {
        if (std::fread(record.data(), 1, record.size(), f_) != record.size()) return false;
        // The byte order flips only if the first vertex is implausible as declared and plausible
        // when swapped. This must happen before store_vertex, and it lasts: later vertices and the
        // topology values use the new big_endian_ too.
        if (i == 0 && !coordinates_plausible(record.data(), big_endian_) &&
            coordinates_plausible(record.data(), !big_endian_)) {
            TriMesh::dprintf("Compensating for bogus endianness...\n");
            big_endian_ = !big_endian_;
        }
        store_vertex(record.data());
    }
    return true;
}

// ---- ASCII ----

bool PlyReader::next_token(std::string& token)
{
    char buf[1024];
    // The width leaves room for the terminator in buf. White space, line ends included, is
    // skipped, so values need not follow the line layout of the file.
    if (std::fscanf(f_, "%1023s", buf) != 1) return false;
    token.assign(buf);
    return true;
}

bool PlyReader::next_number(double& value)
{
    std::string token;
    if (!next_token(token)) return false;
    char* end = nullptr;
    value = std::strtod(token.c_str(), &end);
    // The whole token has to be numeric: 1e3 gives 1000, while 12abc is refused.
    return end != token.c_str() && *end == '\0';
}

bool PlyReader::next_int(int& value)
{
    double d = 0.0;
    // The negated range test also rejects NaN, whose conversion to int would be undefined. A
    // fraction is cut off, so 2.7 becomes 2.
    if (!next_number(d) || !(d >= INT32_MIN && d <= INT32_MAX)) return false;
    value = int(d);
    return true;
}

bool PlyReader::skip_tokens(int64_t n)
{
    std::string token;
    for (int64_t i = 0; i < n; ++i)
        if (!next_token(token)) return false;
    return true;
}

bool PlyReader::read_ascii()
{
    if (!skip_tokens(before_.tokens)) return false;
    if (!read_ascii_vertices()) return false;
    return skip_tokens(between_.tokens) && read_topology();
}

bool PlyReader::read_ascii_vertices()
{
    TriMesh::dprintf("\n  Reading %d vertices... ", vertex_count_);
    if (vertex_tokens_ < 3 || x_.token < 0) return false;
    // Each token is counted as at least a digit and a separator: 100 vertices of 3 tokens need 600
    // bytes.
    if (!room_for(vertex_count_, 2 * int64_t(vertex_tokens_))) return false;
    std::vector<float> v(static_cast<std::size_t>(vertex_tokens_));
    auto at = [&](const Slot& slot, int k) { return v[std::size_t(slot.token + k)]; };
    for (int i = 0; i < vertex_count_; ++i) {
        // Every property of the record is parsed, even those not stored, which keeps the stream
        // aligned with the next vertex.
        for (float& value : v) {
            double d = 0.0;
            if (!next_number(d)) return false;
            value = float(d);
        }
        mesh_.vertices.emplace_back(at(x_, 0), at(x_, 1), at(x_, 2));
        if (nx_.token >= 0) mesh_.normals.emplace_back(at(nx_, 0), at(nx_, 1), at(nx_, 2));
        if (color_.token >= 0) {
            const float scale = float_color_ ? 1.0f : 1.0f / 255.0f;
            mesh_.colors.emplace_back(at(color_, 0) * scale, at(color_, 1) * scale, at(color_, 2) * scale, 1.0f);
        }
        if (confidence_.token >= 0) mesh_.confidences.push_back(at(confidence_, 0));
    }
    return true;
}

// ---- faces, strips and grid in either encoding ----

bool PlyReader::next_value(int size, bool is_signed_type, int64_t& value)
{
    // ASCII ignores the declared size and signedness, and a value outside the int range fails in
    // next_int instead of reaching clamp_index.
    if (encoding_ == Encoding::Ascii) {
        int v = 0;
        if (!next_int(v)) return false;
        value = v;
        return true;
    }
    unsigned char buf[4];
    if (std::fread(buf, 1, std::size_t(size), f_) != std::size_t(size)) return false;
    value = load_int(buf, size, is_signed_type, big_endian_);
    return true;
}

bool PlyReader::skip(const Extent& extent)
{
    return encoding_ == Encoding::Ascii ? skip_tokens(extent.tokens) : skip_bytes(extent.bytes);
}

// Bytes a value takes at the least: its size in binary, a digit and a blank
// in ASCII.
int64_t PlyReader::least_bytes(int64_t binary_size) const
{
    return encoding_ == Encoding::Ascii ? 2 : binary_size;
}

bool PlyReader::read_topology()
{
    // section_ still holds the state in which the header ended. With vertices alone there is no
    // topology to read, which counts as success.
    switch (section_) {
    case Section::Grid: return read_grid();
    case Section::Strips: return read_strips();
    case Section::Faces: return read_faces();
    default: return true;
    }
}

bool PlyReader::read_faces()
{
    TriMesh::dprintf("\n  Reading %d faces... ", face_count_);
    if (!room_for(face_count_, least_bytes(face_before_list_.bytes + face_count_size_ + face_after_list_.bytes)))
        return false;
    std::vector<int> corners;
    for (int i = 0; i < face_count_; ++i) {
        int64_t n = 0;
        // The count is read as unsigned whatever its declared type, so a one-byte 200 does not
        // turn into -56. The next test catches negative counts, which ASCII can still deliver.
        if (!skip(face_before_list_) || !next_value(face_count_size_, false, n)) return false;
        if (n < 0 || !room_for(n, least_bytes(face_index_size_))) return false;
        corners.clear();
        for (int64_t k = 0; k < n; ++k) {
            int64_t v = 0;
            if (!next_value(face_index_size_, face_index_signed_, v)) return false;
            corners.push_back(clamp_index(v));
        }
        // Data behind the list is skipped for every face, or the next face's count would be taken
        // from it.
        if (!PolygonFaces::append(mesh_, corners) || !skip(face_after_list_)) return false;
    }
    return true;
}

bool PlyReader::read_strips()
{
    TriMesh::dprintf("\n  Reading triangle strips... ");
    std::vector<int> values;
    for (int s = 0; s < strip_count_; ++s) {
        int64_t n = 0;
        if (!next_value(4, true, n) || n < 0 || !room_for(n, least_bytes(4))) return false;
        for (int64_t k = 0; k < n; ++k) {
            int64_t v = 0;
            // -1 is let through as the strip separator; any other value must name a loaded vertex.
            if (!next_value(4, true, v) || (v != -1 && !vertex_index_ok(clamp_index(v)))) return false;
            values.push_back(int(v));
        }
    }
    append_strips(values);
    return true;
}

// Each cell holds a count and that many indices, of which the last counts.
bool PlyReader::read_grid()
{
    TriMesh::dprintf("\n  Reading range grid... ");
    if (!room_for(grid_count_, least_bytes(1))) return false;
    mesh_.grid_width = grid_cols_;
    mesh_.grid_height = grid_rows_;
    // -1 marks a cell without a vertex. A cell stored as 0 keeps it, while one stored as 1 57 ends
    // up holding 57.
    mesh_.grid.assign(std::size_t(grid_count_), -1);
    for (int i = 0; i < grid_count_; ++i) {
        int64_t n = 0;
        if (!next_value(1, false, n) || n < 0) return false;
        for (int64_t k = 0; k < n; ++k) {
            int64_t v = 0;
            if (!next_value(4, true, v) || !vertex_index_ok(clamp_index(v))) return false;
            mesh_.grid[std::size_t(i)] = int(v);
        }
    }
    return true;
}
