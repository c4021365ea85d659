/*
 * Prints a triangle mesh as text in one of four layouts, sending all output through a small
 * formatter object that remembers whether a write has failed. Each writer settles the face list
 * before printing anything that depends on it, and asks for normals only where its layout uses
 * them. The mesh is taken as non-const because need_normals stores its result in the mesh itself.
 * The stream is left open, so the caller has to close it and combine that result with the returned
 * flag.
 */
#include "trimesh/OtherFormatWriters.h"

#include "formats/PolygonFaces.h"
#include "trimesh/TriMesh.h"

#include <algorithm>
#include <cstdarg>

namespace trimesh {

namespace {

// Collects the outcome of many formatted writes.
class Printer {
public:
    explicit Printer(std::FILE* f) : f_(f) {}
    // The attribute lets the compiler check arguments against the format; the indices are 2 and 3
    // because the implicit this counts as argument 1.
    void operator()(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list ap;
        va_start(ap, format);
        // The flag is only ever cleared, so one failed write keeps ok() false and a writer needs
        // to ask just once, at its end.
        if (std::vfprintf(f_, format, ap) < 0) ok_ = false;
        va_end(ap);
    }
    // Text still sitting in the stream's buffer has not failed yet, so a true result is final only
    // once fclose succeeds too.
    bool ok() const { return ok_ && !std::ferror(f_); }

private:
    std::FILE* f_;
    bool ok_ = true;
};

// Maps 0..1 to 0..255 with rounding and clamps what falls outside: 0.5 gives 127.5 + 0.5 = 128,
// 2.0 gives 510 and is cut to 255, and -1.0 ends at 0.
int color_byte(float c)
{
    return std::min(255, std::max(0, int(255.0f * c + 0.5f)));
}

// Whole numbers come out without a decimal point, such as 1 for 1.0f, which is still a valid
// initialiser for a float. The comma after the last row is legal too.
void write_float_table(Printer& out, const char* name, const std::vector<vec>& rows)
{
    out("\tstatic const float %s[][3] = {\n", name);
    for (const vec& v : rows) out("\t\t{ %.7g, %.7g, %.7g },\n", v[0], v[1], v[2]);
    out("\t};\n");
}

} // namespace

bool OtherFormatWriters::write_ray(TriMesh* mesh, std::FILE* f)
{
    Printer out(f);
    out("#camera 0 0 1 0 0 -1 0 1 0 0.2\n#background 0 0 0\n#ambient 0 0 0\n#material_num 1\n");
    out("#material 0 0 0  1 1 1  0 0 0  0 0 0  0 0 1  -1  !!\n");
    out("#vertex_num %lu\n", (unsigned long)mesh->vertices.size());
    // Brings the normals to the length of the vertex list, which the loop below relies on when it
    // indexes both lists with i.
    mesh->need_normals();
    for (std::size_t i = 0; i < mesh->vertices.size(); ++i) {
        const point& p = mesh->vertices[i];
        const vec& n = mesh->normals[i];
        out("#vertex %.7g %.7g %.7g  %.7g %.7g %.7g  0 0\n", p[0], p[1], p[2], n[0], n[1], n[2]);
    }
    PolygonFaces::need_faces(*mesh);
    for (const TriMesh::Face& face : mesh->faces)
        out("#shape_triangle 0  %d %d %d\n", face[0], face[1], face[2]);
    return out.ok();
}

bool OtherFormatWriters::write_sm(TriMesh* mesh, std::FILE* f)
{
    Printer out(f);
    out("%lu\n", (unsigned long)mesh->vertices.size());
    for (const point& p : mesh->vertices) out("%.7g %.7g %.7g\n", p[0], p[1], p[2]);
    // Has to come before the face count is printed, since that count must match the rows that
    // follow.
    PolygonFaces::need_faces(*mesh);
    out("%lu\n", (unsigned long)mesh->faces.size());
    for (const TriMesh::Face& face : mesh->faces) out("%d %d %d\n", face[0], face[1], face[2]);
    out("0 0\n");
    return out.ok();
}

// Colours are stored as four floats per vertex, so the generated code fills
// them one by one instead of copying a three-column table.
bool OtherFormatWriters::write_cc(TriMesh* mesh, std::FILE* f, const std::string& function_suffix,
                                  bool write_norm, bool float_color)
{
    PolygonFaces::need_faces(*mesh);
    // With the faces settled first, need_normals works from mesh->faces whenever that list is not
    // empty, instead of deriving triangles of its own.
    if (write_norm) mesh->need_normals();
    // Colours are written only when there is exactly one per vertex; a list of another length is
    // left out altogether.
    const bool colors = !mesh->colors.empty() && mesh->colors.size() == mesh->vertices.size();
    Printer out(f);
    out("#include <cstring>\n#include \"TriMesh.h\"\n\n");
    out("::trimesh::TriMesh *make_%s()\n{\n", function_suffix.c_str());
    write_float_table(out, "vertdata", mesh->vertices);
    if (write_norm) write_float_table(out, "normdata", mesh->normals);
    if (colors) {
        out(float_color ? "\tstatic const float colordata[][3] = {\n" : "\tstatic const unsigned char colordata[][3] = {\n");
        for (const TriMesh::Color& c : mesh->colors) {
            if (float_color) out("\t\t{ %.7g, %.7g, %.7g },\n", c[0], c[1], c[2]);
            else out("\t\t{ %d, %d, %d },\n", color_byte(c[0]), color_byte(c[1]), color_byte(c[2]));
        }
        out("\t};\n");
    }
    // C++ has no zero-length arrays, so a mesh without faces gets no table. The copy further down
    // is guarded by the same condition, because it names facedata.
    if (!mesh->faces.empty()) {
        out("\tstatic const int facedata[][3] = {\n");
        for (const TriMesh::Face& face : mesh->faces) out("\t\t{ %d, %d, %d },\n", face[0], face[1], face[2]);
        out("\t};\n");
    }
    out("\n\t::trimesh::TriMesh *m = new ::trimesh::TriMesh;\n");
    out("\tm->vertices.resize(%d);\n", int(mesh->vertices.size()));
    // The generated resize must precede this copy, which takes the address of element 0 and fills
    // three floats per row. TriMesh::write turns away meshes without vertices, so the table has a
    // row.
    out("\t::std::memcpy(&m->vertices[0][0], vertdata, sizeof(vertdata));\n");
    if (colors) {
        // Byte tables are scaled back to 0..1 in the generated code: 0.5 is stored as 128 and
        // returns as about 0.502. Alpha is not stored and becomes 1.
        const char* scale = float_color ? "" : " / 255.0f";
        out("\tm->colors.resize(%d);\n", int(mesh->colors.size()));
        out("\tfor (::std::size_t i = 0; i < m->colors.size(); ++i)\n");
        out("\t\tm->colors[i] = ::trimesh::TriMesh::Color(colordata[i][0]%s, colordata[i][1]%s, "
            "colordata[i][2]%s, 1.0f);\n", scale, scale, scale);
    }
    if (write_norm) {
        out("\tm->normals.resize(%d);\n", int(mesh->normals.size()));
        out("\t::std::memcpy(&m->normals[0][0], normdata, sizeof(normdata));\n");
    }
    if (!mesh->faces.empty()) {
        out("\tm->faces.resize(%d);\n", int(mesh->faces.size()));
        out("\t::std::memcpy(&m->faces[0][0], facedata, sizeof(facedata));\n");
    }
    out("\n\treturn m;\n}\n");
    return out.ok();
}

// The ids form a chain that must stay consistent: the scene names the visual scene, its node names
// geom, the triangles name vv, vv names v, and the accessor in v names coords.
bool OtherFormatWriters::write_dae(TriMesh* mesh, std::FILE* f)
{
    PolygonFaces::need_faces(*mesh);
    const unsigned long nv = mesh->vertices.size(), nf = mesh->faces.size();
    Printer out(f);
    out("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
    out("<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n");
    out("  <asset>\n    <contributor/>\n    <created>2012-01-01T00:00:00Z</created>\n"
        "    <modified>2012-01-01T00:00:00Z</modified>\n  </asset>\n");
    out("  <library_geometries>\n    <geometry id=\"geom\">\n      <mesh>\n        <source id=\"v\">\n");
    // Counts single floats, while the accessor below counts vertices: 8 vertices give 24 here and
    // 8 there, with a stride of 3.
    out("          <float_array id=\"coords\" count=\"%lu\">\n", 3 * nv);
    for (const point& p : mesh->vertices) out("\t%.7g %.7g %.7g\n", p[0], p[1], p[2]);
    out("          </float_array>\n          <technique_common>\n");
    out("            <accessor count=\"%lu\" source=\"#coords\" stride=\"3\">\n", nv);
    out("              <param name=\"X\" type=\"float\"/>\n              <param name=\"Y\" type=\"float\"/>\n"
        "              <param name=\"Z\" type=\"float\"/>\n");
    out("            </accessor>\n          </technique_common>\n        </source>\n");
    out("        <vertices id=\"vv\">\n          <input semantic=\"POSITION\" source=\"#v\"/>\n        </vertices>\n");
    out("        <triangles count=\"%lu\">\n", nf);
    out("          <input offset=\"0\" semantic=\"VERTEX\" source=\"#vv\"/>\n          <p>\n");
    for (const TriMesh::Face& face : mesh->faces) out("\t%d %d %d\n", face[0], face[1], face[2]);
    out("          </p>\n        </triangles>\n      </mesh>\n    </geometry>\n  </library_geometries>\n");
    out("  <library_visual_scenes>\n    <visual_scene id=\"scene\">\n      <node>\n"
        "        <instance_geometry url=\"#geom\"/>\n      </node>\n    </visual_scene>\n"
        "  </library_visual_scenes>\n");
    out("  <scene>\n    <instance_visual_scene url=\"#scene\"/>\n  </scene>\n</COLLADA>\n");
    return out.ok();
}

} // namespace trimesh
