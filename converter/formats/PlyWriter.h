#pragma once
// Writes a mesh as PLY 1.0: binary little- or big-endian or ASCII, with
// optional normals, byte or float colours, and the range grid, strips or
// faces.

#include <cstdio>

namespace trimesh { class TriMesh; }

class PlyWriter {
public:
    enum class Encoding { Ascii, LittleEndian, BigEndian };
    struct Options {
        Encoding encoding = Encoding::LittleEndian;
        bool normals = false;
        bool grid = true;  // write the range grid when the mesh has one
        bool float_colors = false;
    };

    PlyWriter(trimesh::TriMesh& mesh, const Options& options) : mesh_(mesh), options_(options) {}
    bool write(std::FILE* f);

private:
    enum class Topology { None, Grid, Strips, Faces };

    Topology choose_topology();
    bool write_header(std::FILE* f, Topology topology);
    bool write_binary(std::FILE* f, Topology topology);
    bool write_ascii(std::FILE* f, Topology topology);
    bool has_colors() const;
    bool has_confidences() const;

    trimesh::TriMesh& mesh_;
    Options options_;
};
