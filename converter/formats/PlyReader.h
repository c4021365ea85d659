#pragma once
// Reads a PLY 1.0 file (ASCII, binary little- or big-endian) into a mesh:
// vertices with optional normals, colours and confidences, then faces,
// triangle strips or a range grid. Other elements are skipped.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace trimesh { class TriMesh; }

class PlyReader {
public:
    PlyReader(std::FILE* f, trimesh::TriMesh& mesh) : f_(f), mesh_(mesh) {}
    bool read();

private:
    enum class Encoding { Ascii, LittleEndian, BigEndian };
    enum class Section { BeforeVertex, Vertex, Between, Faces, Strips, Grid, After };

    // Where a property sits in a record: byte offset (binary) and token
    // index (ASCII); -1 when absent.
    struct Slot {
        int offset = -1;
        int token = -1;
    };
    // Bytes and tokens of elements that are skipped.
    struct Extent {
        int64_t bytes = 0;
        int64_t tokens = 0;
    };

    bool read_header();
    bool parse_element(const std::string& line);
    bool parse_property(const std::string& line);
    bool parse_vertex_property(const std::string& type, const std::string& name, int size);
    bool parse_face_property(const std::string& line);
    bool record_holds_slots() const;
    bool slot_fits(const Slot& slot, int bytes, int tokens) const;

    bool read_binary();
    bool read_binary_vertices();
    bool skip_bytes(int64_t n);
    bool coordinates_plausible(const unsigned char* record, bool big_endian) const;
    void store_vertex(const unsigned char* record);

    bool read_ascii();
    bool read_ascii_vertices();
    bool next_token(std::string& token);
    bool next_number(double& value);
    bool next_int(int& value);
    bool skip_tokens(int64_t n);

    bool read_topology();
    bool read_faces();
    bool read_strips();
    bool read_grid();
    bool next_value(int size, bool is_signed_type, int64_t& value);
    bool skip(const Extent& extent);
    int64_t least_bytes(int64_t binary_size) const;

    void append_strips(std::vector<int>& values);
    bool vertex_index_ok(int v) const;
    bool room_for(int64_t count, int64_t bytes_each);

    std::FILE* f_;
    trimesh::TriMesh& mesh_;

    Encoding encoding_ = Encoding::Ascii;
    Section section_ = Section::BeforeVertex;
    int64_t pending_count_ = 0;  // count of the element whose properties follow
    Extent before_, between_;
    bool strips_list_expected_ = false;
    bool grid_list_expected_ = false;

    int grid_cols_ = -1, grid_rows_ = -1;
    int vertex_count_ = 0;
    int vertex_bytes_ = 0, vertex_tokens_ = 0;
    Slot x_, nx_, color_, confidence_;
    bool float_color_ = false;

    int face_count_ = 0, strip_count_ = 0, grid_count_ = 0;
    bool face_list_found_ = false;
    int face_count_size_ = 1, face_index_size_ = 4;
    bool face_index_signed_ = true;
    Extent face_before_list_, face_after_list_;

    bool big_endian_ = false;  // byte order of the binary data as read
};
