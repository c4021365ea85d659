/*
 * Builds the plate of the selected machine as four small meshes: the print area, the band between
 * it and the LCD outline, a pad and a label on it. create_machine_objs makes the plate meshes from
 * the machine row, fits the given label and wraps each in an inst_node; render then draws those
 * nodes. set_machine only stores a new row and raises changed, so the old plate is drawn until
 * create_machine_objs runs again and clears the flag.
 */
#include "scene/machine_node.h"

#include "driver/LumoraMachines.h"
#include "scene/InstObjectColors.h"
#include "scene/RenderMachineInterface.h"

#include <Eigen/Geometry>

#include <algorithm>

namespace {

using vec3 = trimesh::Vec<3, float>;

constexpr int kDefaultPlateRow = 13;
const char* const kGridTexture = ":/icon/icon/plat_grid.png";
const char* const kBandTexture = ":/icon/icon/plat_huan.png";

struct PlateVertex
{
    float x, y, z, grey, alpha, u, v;
};

std::shared_ptr<trimesh::TriMesh> make_mesh(const std::vector<PlateVertex>& verts,
                                            const std::vector<trimesh::TriMesh::Face>& faces)
{
    auto mesh = std::make_shared<trimesh::TriMesh>();
    for (const PlateVertex& p : verts) {
        mesh->vertices.emplace_back(p.x, p.y, p.z);
        mesh->colors.emplace_back(p.grey, p.grey, p.grey, p.alpha);
        mesh->texcoords.emplace_back(p.u, p.v);
    }
    mesh->faces = faces;
    return mesh;
}

// Exact comparison of the fields that count as a plate change; set_machine does not store a row
// that matches in all of them.
bool same_plate(const MachineLcd& a, const MachineLcd& b)
{
    return a.name == b.name && a.res_x == b.res_x && a.res_y == b.res_y && a.xy_pixel == b.xy_pixel &&
           a.key_suffix == b.key_suffix && a.key_image_format == b.key_image_format &&
           a.print_xsize == b.print_xsize && a.print_ysize == b.print_ysize && a.print_zsize == b.print_zsize;
}

// Pixel count times pixel size in float, then micrometres to millimetres.
float lcd_extent(int32_t pixels, float pixel_um)
{
    // 3840 pixels of 50 micrometres give 192000, then 192 mm. The product is rounded to float
    // first, so computing it in double could change the last digit.
    const float product = float(pixels) * pixel_um;
    return float(double(product) * 0.001);
}

} // namespace

// Moves pad or label from the origin to a long side of the LCD. 192 x 120 shifts it by -62 in y;
// 120 x 192 first turns it a quarter, so (10, 2.5) becomes (-2.5, 10), then shifts by 62 in x to
// (59.5, 10). A square counts as landscape.
void transf_machine_verts(std::vector<trimesh::Vec<3, float>>& verts, float w, float h)
{
    const bool portrait = w < h;
    const float angle = portrait ? 1.5707963f : 0.0f;
    const Eigen::Vector3f t = portrait ? Eigen::Vector3f(w / 2 + 2, 0, 0) : Eigen::Vector3f(0, -h / 2 - 2, 0);
    const Eigen::Matrix3f r = Eigen::AngleAxisf(angle, Eigen::Vector3f::UnitZ()).toRotationMatrix();
    for (trimesh::Vec<3, float>& p : verts) {
        const Eigen::Vector3f q = r * Eigen::Vector3f(p[0], p[1], p[2]) + t;
        p = trimesh::Vec<3, float>(q.x(), q.y(), q.z());
    }
}

machine_node::machine_node()
    : machine(LumoraMachineMap.at(LumoraMachineMap.at(kDefaultPlateRow).name))
{
}

machine_node::machine_node(const MachineLcd& row)
    : machine(row)
{
}

machine_node::~machine_node()
{
    plat_nodes.clear();
}

void machine_node::set_machine(const MachineLcd& row)
{
    if (same_plate(row, machine)) return;
    machine = row;
    changed = true;
}

float machine_node::lcd_width() const
{
    return lcd_extent(machine.res_x, machine.xy_pixel);
}

float machine_node::lcd_height() const
{
    return lcd_extent(machine.res_y, machine.xy_pixel);
}

std::shared_ptr<trimesh::TriMesh> machine_node::create_machine_platbase()
{
    const float x = machine.print_xsize / 2, y = machine.print_ysize / 2;
    // Texture coordinates start at the plate centre and advance by 1 per 10 units: a width of 192
    // runs from -9.6 to 9.6.
    const float u = machine.print_xsize / 20, v = machine.print_ysize / 20;
    // The last four vertices repeat the plate 0.1 lower with alpha 0.08, and their faces wind the
    // other way, so they face down.
    return make_mesh({{-x, -y, 0, 0.79f, 1.0f, -u, -v},
                      {x, -y, 0, 0.79f, 1.0f, u, -v},
                      {x, y, 0, 0.79f, 1.0f, u, v},
                      {-x, y, 0, 0.79f, 1.0f, -u, v},
                      {-x, -y, -0.1f, 0.89f, 0.08f, -u, -v},
                      {-x, y, -0.1f, 0.89f, 0.08f, -u, v},
                      {x, -y, -0.1f, 0.89f, 0.08f, u, -v},
                      {x, y, -0.1f, 0.89f, 0.08f, u, v}},
                     {{0, 1, 2}, {2, 3, 0}, {4, 5, 6}, {6, 5, 7}});
}

std::shared_ptr<trimesh::TriMesh> machine_node::create_machine_platouter()
{
    const float px = machine.print_xsize / 2, py = machine.print_ysize / 2;
    const float lx = lcd_width() / 2, ly = lcd_height() / 2;
    // Corners 0 to 3 are the print area and 4 to 7 the LCD; the face table below depends on this
    // order.
    const float corners[8][2] = {{-px, -py}, {px, -py}, {px, py}, {-px, py},
                                 {-lx, -ly}, {lx, -ly}, {lx, ly}, {-lx, ly}};
    const float tex[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::vector<PlateVertex> verts;
    for (int layer = 0; layer < 2; ++layer)
        for (int i = 0; i < 8; ++i) {
            const bool top = layer == 0;
            verts.push_back({corners[i][0], corners[i][1], top ? 0.0f : -0.1f, top ? 0.2734375f : 0.89f,
                             top ? 0.98f : 0.08f, tex[i % 4][0], tex[i % 4][1]});
        }
    // The band between the two rectangles, from both sides.
    std::vector<trimesh::TriMesh::Face> faces = {{0, 5, 1}, {6, 1, 5}, {2, 1, 6}, {7, 2, 6},
                                                 {3, 2, 7}, {4, 3, 7}, {0, 3, 4}, {5, 0, 4}};
    // Swapping two corners turns a face over. The bound is 8 and not faces.size(), which grows
    // during the loop.
    for (int i = 0; i < 8; ++i) faces.emplace_back(faces[std::size_t(i)][0], faces[std::size_t(i)][2], faces[std::size_t(i)][1]);
    return make_mesh(verts, faces);
}

std::shared_ptr<trimesh::TriMesh> machine_node::create_machine_front()
{
    // The pad is 20 wide at y = 2.5 and 25 at y = -2.5, where vertices 8 to 11 widen it. Its 20 x
    // 5 core is the area the label is fitted to.
    auto mesh = make_mesh({{-10, -2.5f, 0, 0.79f, 1.0f, 0, 0},
                           {10, -2.5f, 0, 0.79f, 1.0f, 1, 0},
                           {-10, 2.5f, 0, 0.79f, 1.0f, 0, 1},
                           {10, 2.5f, 0, 0.79f, 1.0f, 1, 1},
                           {-10, -2.5f, -0.1f, 0.89f, 0.08f, 0, 0},
                           {-10, 2.5f, -0.1f, 0.89f, 0.08f, 0, 1},
                           {10, -2.5f, -0.1f, 0.89f, 0.08f, 1, 0},
                           {10, 2.5f, -0.1f, 0.89f, 0.08f, 1, 1},
                           {-12.5f, -2.5f, 0, 0.79f, 1.0f, 0, 0},
                           {12.5f, -2.5f, 0, 0.79f, 1.0f, 1, 0},
                           {-12.5f, -2.5f, -0.1f, 0.89f, 0.08f, 0, 0},
                           {12.5f, -2.5f, -0.1f, 0.89f, 0.08f, 1, 0}},
                          {{0, 1, 2}, {3, 2, 1}, {4, 5, 6}, {6, 5, 7}, {2, 8, 0}, {10, 5, 4}, {3, 1, 9}, {6, 7, 11}});
    transf_machine_verts(mesh->vertices, lcd_width(), lcd_height());
    return mesh;
}

// Changes the label in place, so a second call would scale and shift it again. The smaller ratio
// wins: 40 x 5 scales by 0.5 to 20 x 2.5. Both sizes are divisors and must not be zero.
void machine_node::fitscale_machine_objs(std::shared_ptr<trimesh::TriMesh> label, const trimesh::Vec<2, float>& size)
{
    // Fit the label into 20 x 5.
    const float s = std::min(5.0f / size[1], 20.0f / size[0]);
    for (trimesh::Vec<3, float>& p : label->vertices) {
        p *= s;
        p[1] -= 1.0f;
    }
    transf_machine_verts(label->vertices, lcd_width(), lcd_height());
}

void machine_node::create_machine_objs(std::shared_ptr<trimesh::TriMesh> label, const trimesh::Vec<2, float>& size)
{
    plat_nodes.clear();
    struct Piece
    {
        std::shared_ptr<trimesh::TriMesh> mesh;
        const char* name;
        const char* texture;
        vec3 colour;
    };
    const Piece pieces[] = {
        {create_machine_platbase(), "plat_base", kGridTexture, vec3()},
        {create_machine_platouter(), "plat_outer", kBandTexture, vec3()},
        {create_machine_front(), "plat_front", kBandTexture, vec3()},
        {label, "plat_texstr", "", InstObjectColors::MAIN_NORMAl},
    };
    // The array already holds the label, but as a pointer, so the fit still reaches it. It has to
    // come before the loop, as inst_node takes its box and centre when it is constructed.
    fitscale_machine_objs(label, size);
    for (const Piece& piece : pieces) {
        auto node = std::make_shared<inst_node>(piece.mesh, piece.name, 0u);
        node->meshobj->gpu.texture_path = piece.texture;
        node->colors[node->is_selected() ? 1 : 0] = piece.colour;
        plat_nodes.push_back(node);
    }
    changed = false;
}

bool machine_node::render(RenderMachineInterface* r)
{
    if (!r) return true;
    r->begin_render();
    for (const std::shared_ptr<inst_node>& node : plat_nodes) {
        const std::shared_ptr<inst_node> held = node;
        r->render_node(*held);
    }
    r->end_render();
    return true;
}
